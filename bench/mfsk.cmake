# MFSK16 harness program: mfsk_snr prints character errors against S/N and
# the CPU of one second of receive audio at 48 kHz; with --fldigi, under
# tests/common/with-fldigi, fldigi's errors on the same signals beside ours.
add_executable(mfsk_snr ${PROJECT_SOURCE_DIR}/bench/mfsk_snr.cpp ${PROJECT_SOURCE_DIR}/bench/mfsk_harness.h
  ${PROJECT_SOURCE_DIR}/bench/audionoise.h ${PROJECT_SOURCE_DIR}/tests/common/fldigipeer.h)
target_compile_options(mfsk_snr PRIVATE ${KOVA_WARNINGS})
target_include_directories(mfsk_snr PRIVATE "${PROJECT_SOURCE_DIR}")
target_link_libraries(mfsk_snr PRIVATE mfskmodem modehost Qt5::Network)
set_target_properties(mfsk_snr PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bench")

# WAV tools: mfsk_encode writes our transmission of a text, mfsk_decode
# prints what our receiver makes of a file (fldigi's recordings among them).
foreach(tool mfsk_encode mfsk_decode)
  add_executable(${tool} ${PROJECT_SOURCE_DIR}/bench/${tool}.cpp ${PROJECT_SOURCE_DIR}/bench/mfsk_harness.h)
  target_compile_options(${tool} PRIVATE ${KOVA_WARNINGS})
  target_include_directories(${tool} PRIVATE "${PROJECT_SOURCE_DIR}")
  target_link_libraries(${tool} PRIVATE mfskmodem modehost)
  set_target_properties(${tool} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bench")
endforeach()
