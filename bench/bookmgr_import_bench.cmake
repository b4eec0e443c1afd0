# The address-book manager's imports: a device exchange-file pair and a
# vCard export through KVWAB into their copies, and the vCard decoding alone.
mfd_bench(bookmgr_import_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/bookmgr_import_bench.cc
  LIBS bookmgr_core common_vcard platform_registry platform_win32)
if(TARGET bookmgr_import_bench)
  # Bound by name at run time, as the viewer and the manager bind them.
  add_dependencies(bookmgr_import_bench bookmgr contactdb KVLang KVWAB)
endif()
