# The spooler over CUPS servers with 500 and 2,000 queues: EnumPrinters
# level 2 beside `ipptool` (the same request) and `lpstat -v` on the same
# server, and the printers table built over the queues.
mfd_bench(spooler_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/spooler_bench.cc
  LIBS mgmtshared_printers platform_spooler platform_registry cups_peer)
if(TARGET spooler_bench)
  add_dependencies(spooler_bench KVdmlang)
endif()
