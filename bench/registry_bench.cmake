# Registry reads and writes through the layer beside the same on bare SQLite.
mfd_bench(registry_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/registry_bench.cc
  LIBS platform_registry platform_win32)
if(TARGET registry_bench)
  pkg_check_modules(SQLITE3 REQUIRED IMPORTED_TARGET sqlite3)
  target_link_libraries(registry_bench PRIVATE PkgConfig::SQLITE3)
endif()
