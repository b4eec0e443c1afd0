mfd_bench(registry_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/registry_bench.cc
  LIBS platform_registry platform_win32)
