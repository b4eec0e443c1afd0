# Building the printers table for one printer on a print server with many
# queues, as every submission does.
mfd_bench(printers_table_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/printers_table_bench.cc
  LIBS mgmtshared_printers platform_registry platform_win32)
if(TARGET printers_table_bench)
  add_dependencies(printers_table_bench KVdmlang)
endif()
