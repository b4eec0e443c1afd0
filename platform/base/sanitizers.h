// MFD_ADDRESS_SANITIZER is 1 in a build with AddressSanitizer, whichever
// compiler made it (GCC says so with a macro, clang with a feature test);
// MFD_THREAD_SANITIZER likewise for ThreadSanitizer. Both runtimes take
// memory of their own, so bounds on a process's memory hold without them.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define MFD_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MFD_ADDRESS_SANITIZER 1
#endif
#endif
#ifndef MFD_ADDRESS_SANITIZER
#define MFD_ADDRESS_SANITIZER 0
#endif

#if defined(__SANITIZE_THREAD__)
#define MFD_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define MFD_THREAD_SANITIZER 1
#endif
#endif
#ifndef MFD_THREAD_SANITIZER
#define MFD_THREAD_SANITIZER 0
#endif
