// Visibility of the exported interface. The library is built with -fvisibility=hidden;
// only what carries these macros is visible in libLumoCore.so.
#pragma once

#define LUMO_API __attribute__((visibility("default")))
#define LUMO_CLASS __attribute__((visibility("default")))

#ifdef __cplusplus
#define LUMO_EXTERN_C extern "C"
#else
#define LUMO_EXTERN_C
#endif

// An exported function with C linkage under its plain name.
#define LUMO_EXPORT LUMO_EXTERN_C LUMO_API
