// A NetWare client library for the check's tests: its version comes from
// the environment variable NETWARE_STANDIN_VERSION ("major.minor.revision");
// without it NWGetRequesterVersion fails.

#include <cstdio>
#include <cstdlib>

extern "C" {

__attribute__((visibility("default"))) int NWCallsInit(void*, void*) { return 0; }

__attribute__((visibility("default"))) int NWGetRequesterVersion(unsigned char* major,
                                                                 unsigned char* minor,
                                                                 unsigned char* revision) {
  const char* version = std::getenv("NETWARE_STANDIN_VERSION");
  unsigned a = 0, b = 0, c = 0;
  if (version == nullptr || std::sscanf(version, "%u.%u.%u", &a, &b, &c) != 3) return 0x8801;
  *major = static_cast<unsigned char>(a);
  *minor = static_cast<unsigned char>(b);
  *revision = static_cast<unsigned char>(c);
  return 0;
}

}  // extern "C"
