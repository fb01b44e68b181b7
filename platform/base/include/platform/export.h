#pragma once
// Symbol visibility for the suite's shared libraries. Every shared library is
// built with hidden visibility and marks what it exports with its own macro,
// defined from these two in the library's public header:
//
//   #ifdef UTILITY_EXPORTS
//   #define UTILITY_API SUITE_DLL_EXPORT
//   #else
//   #define UTILITY_API SUITE_DLL_IMPORT
//   #endif
//
// A library that carries its own copy of another library's classes compiles
// them without the exporting define, so its copy stays private to it.
#define SUITE_DLL_EXPORT __attribute__((visibility("default")))
#define SUITE_DLL_IMPORT
