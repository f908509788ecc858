#pragma once

// Which sanitizer this translation unit is compiled for: GCC names them with macros, clang with
// features. Defines LODGEVIEW_ADDRESS_SANITIZER and LODGEVIEW_THREAD_SANITIZER.

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LODGEVIEW_ADDRESS_SANITIZER 1
#endif
#if __has_feature(thread_sanitizer)
#define LODGEVIEW_THREAD_SANITIZER 1
#endif
#endif

#if defined(__SANITIZE_ADDRESS__) && !defined(LODGEVIEW_ADDRESS_SANITIZER)
#define LODGEVIEW_ADDRESS_SANITIZER 1
#endif
#if defined(__SANITIZE_THREAD__) && !defined(LODGEVIEW_THREAD_SANITIZER)
#define LODGEVIEW_THREAD_SANITIZER 1
#endif
