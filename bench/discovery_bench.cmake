# Discovery of simulated loopback ranges (254 addresses and a /16) by the
# engine beside onesixtyone (and braa when installed) on the same hosts.
mfd_bench(discovery_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/discovery_bench.cc
  LIBS discovery_core snmp_peers)
if(TARGET discovery_bench AND TARGET KVdmlang)
  # The probe reads its accepted model names from the language library.
  add_dependencies(discovery_bench KVdmlang)
endif()
