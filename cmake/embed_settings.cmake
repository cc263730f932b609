# Writes a C++ source holding assets/settings.json as the compiled-in settings defaults.
file(READ ${INPUT} VARNOK_SETTINGS_TEXT)
file(WRITE ${OUTPUT} "// Generated from assets/settings.json; do not edit.\n"
  "namespace engine::detail {\n"
  "extern const char* const kDefaultSettingsJson;\n"
  "const char* const kDefaultSettingsJson = R\"VARNOK_JSON(${VARNOK_SETTINGS_TEXT})VARNOK_JSON\";\n"
  "}\n")
