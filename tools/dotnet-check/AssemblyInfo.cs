using System.Reflection;

// The game's assembly is "Varnok" 1.0.0.0; OTHER_NAME builds the same classes as "StuntSaves"
// 2.3.0.0, whose files prove that readers match classes by name, not by assembly.
#if OTHER_NAME
[assembly: AssemblyVersion("2.3.0.0")]
#else
[assembly: AssemblyVersion("1.0.0.0")]
#endif
