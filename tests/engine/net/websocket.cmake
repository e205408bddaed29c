# WebSocket client suites: real servers on 127.0.0.1 (kestrel-gamed in-process, node ws).
kestrel_library(kestrel_websocket_test_support SOURCES ${CMAKE_CURRENT_LIST_DIR}/WebSocketTestSupport.cpp
  HEADERS WebSocketTestSupport.h
  DEPS kestrel_test_support kestrel_engine_core OpenSSL::SSL OpenSSL::Crypto)
target_compile_definitions(kestrel_websocket_test_support PRIVATE KESTREL_TEST_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
kestrel_test(engine_net_websocket_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/WebSocketTest.cpp
  DEPS kestrel_engine_net kestrel_gamed_server kestrel_websocket_test_support LABELS integration TIMEOUT 120)
