# Hellschreiber harness program: hell_rx prints the receiver's CPU of one
# second of audio at 48 kHz per submode.
add_executable(hell_rx ${PROJECT_SOURCE_DIR}/bench/hell_rx.cpp)
target_compile_options(hell_rx PRIVATE ${KOVA_WARNINGS})
target_include_directories(hell_rx PRIVATE "${PROJECT_SOURCE_DIR}")
target_link_libraries(hell_rx PRIVATE hellmodem)
set_target_properties(hell_rx PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bench")
