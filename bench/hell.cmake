# Hellschreiber harness program: hell_rx prints the receiver's CPU of one
# second of audio at 48 kHz per submode.
add_executable(hell_rx ${PROJECT_SOURCE_DIR}/bench/hell_rx.cpp)
target_compile_options(hell_rx PRIVATE ${KOVA_WARNINGS})
target_include_directories(hell_rx PRIVATE "${PROJECT_SOURCE_DIR}")
target_link_libraries(hell_rx PRIVATE hellmodem)
set_target_properties(hell_rx PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bench")

# hell_peer (under tests/common/with-fldigi): fldigi's Feld Hell and FSK-Hell
# 245 through our receiver beside a reference detector, and ours into fldigi.
add_executable(hell_peer ${PROJECT_SOURCE_DIR}/bench/hell_peer.cpp ${PROJECT_SOURCE_DIR}/tests/hell/hellpeer.h
  ${PROJECT_SOURCE_DIR}/tests/common/fldigipeer.h)
target_compile_options(hell_peer PRIVATE ${KOVA_WARNINGS})
target_include_directories(hell_peer PRIVATE "${PROJECT_SOURCE_DIR}")
target_link_libraries(hell_peer PRIVATE hellmodem modehost Qt5::Network)
set_target_properties(hell_peer PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bench")
