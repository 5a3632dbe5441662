# MFSK16 harness program: mfsk_snr prints character errors against S/N and
# the CPU of one second of receive audio at 48 kHz.
add_executable(mfsk_snr ${PROJECT_SOURCE_DIR}/bench/mfsk_snr.cpp ${PROJECT_SOURCE_DIR}/bench/mfsk_harness.h)
target_compile_options(mfsk_snr PRIVATE ${KOVA_WARNINGS})
target_include_directories(mfsk_snr PRIVATE "${PROJECT_SOURCE_DIR}")
target_link_libraries(mfsk_snr PRIVATE mfskmodem)
set_target_properties(mfsk_snr PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bench")
