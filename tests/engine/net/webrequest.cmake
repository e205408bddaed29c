# Web request suites: local files and packages, and HTTP against the patch server; ranged
# downloads against the patch server.
kestrel_test(net_webrequest_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/WebRequestTest.cpp
  DEPS kestrel_test_engine kestrel_engine_net kestrel_engine_core kestrel_engine_core_test_fixture kestrel_patchd_server kestrel_test_support PkgConfig::LIBZIP
  LABELS integration)
kestrel_test(net_ranged_download_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/RangedDownloadTest.cpp
  DEPS kestrel_test_engine kestrel_engine_net kestrel_engine_core kestrel_engine_core_test_fixture kestrel_patchd_server kestrel_test_support LABELS integration)
