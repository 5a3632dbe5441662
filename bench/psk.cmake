# PSK harness programs: encode a text to a WAV file and decode a WAV file
# with the PSK modem engine; psk_snr prints character errors against SNR
# (ours, and fldigi's when run under tests/common/with-fldigi) and the CPU.
foreach(tool psk_encode psk_decode psk_snr)
  add_executable(${tool} ${PROJECT_SOURCE_DIR}/bench/${tool}.cpp ${PROJECT_SOURCE_DIR}/bench/psk_harness.h)
  target_compile_options(${tool} PRIVATE ${KOVA_WARNINGS})
  target_include_directories(${tool} PRIVATE "${PROJECT_SOURCE_DIR}")
  target_link_libraries(${tool} PRIVATE pskmodem modehost Qt5::Network)
  set_target_properties(${tool} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bench")
endforeach()
