// What the machine the game runs on offers it.
#pragma once

namespace engine {

/// Processor cores this process may run on (its affinity, e.g. under `taskset`); at least 1.
int usableCores();

}  // namespace engine
