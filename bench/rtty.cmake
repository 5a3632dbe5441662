# RTTY harness programs: encode text to a WAV file and decode a WAV file with
# the RTTY modem engine, for checks against other RTTY modems and the SNR
# and CPU figures of bench/rtty_snr.sh.
add_executable(rtty_encode ${PROJECT_SOURCE_DIR}/bench/rtty_encode.cpp ${PROJECT_SOURCE_DIR}/bench/rtty_harness.h)
target_compile_options(rtty_encode PRIVATE ${KOVA_WARNINGS})
target_include_directories(rtty_encode PRIVATE "${PROJECT_SOURCE_DIR}")
target_link_libraries(rtty_encode PRIVATE rttymodem modehost)
add_executable(rtty_decode ${PROJECT_SOURCE_DIR}/bench/rtty_decode.cpp ${PROJECT_SOURCE_DIR}/bench/rtty_harness.h)
target_compile_options(rtty_decode PRIVATE ${KOVA_WARNINGS})
target_include_directories(rtty_decode PRIVATE "${PROJECT_SOURCE_DIR}")
target_link_libraries(rtty_decode PRIVATE rttymodem modehost)
set_target_properties(rtty_encode rtty_decode PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bench")
add_executable(rtty_snr ${PROJECT_SOURCE_DIR}/bench/rtty_snr.cpp)
target_compile_options(rtty_snr PRIVATE ${KOVA_WARNINGS})
target_include_directories(rtty_snr PRIVATE "${PROJECT_SOURCE_DIR}")
target_link_libraries(rtty_snr PRIVATE rttymodem modehost)
set_target_properties(rtty_snr PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bench")
