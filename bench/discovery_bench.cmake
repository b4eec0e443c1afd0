# Discovery of a 254-address loopback range with four simulated devices:
# probing many addresses at once, one at a time, and onesixtyone for scale.
mfd_bench(discovery_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/discovery_bench.cc
  LIBS discovery_core snmp_peers)
if(TARGET discovery_bench AND TARGET KVdmlang)
  # The probe reads its accepted model names from the language library.
  add_dependencies(discovery_bench KVdmlang)
endif()
