# The private contact database: storing a full book, then searching it.
mfd_bench(contactdb_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/contactdb_bench.cc
  LIBS platform_win32)
if(TARGET contactdb_bench AND TARGET contactdb AND TARGET KVLang)
  # Bound by name at run time, as its callers do.
  add_dependencies(contactdb_bench contactdb KVLang)
endif()
