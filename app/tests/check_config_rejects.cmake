# Runs check_config on a copy of app.json with one key misspelled and expects the build step to
# fail with a message that names the key.
file(READ "${APP_JSON}" text)
string(REPLACE "\"dragDropEnabled\"" "\"dragDropEnabeld\"" broken "${text}")
file(WRITE "${WORK_DIR}/app-misspelled.json" "${broken}")
execute_process(COMMAND "${CHECK_CONFIG}" "${WORK_DIR}/app-misspelled.json"
  RESULT_VARIABLE status ERROR_VARIABLE message)
if(status EQUAL 0)
  message(FATAL_ERROR "check_config accepted a misspelled key")
endif()
if(NOT message MATCHES "window record 0: unknown key `dragDropEnabeld`")
  message(FATAL_ERROR "check_config's message does not name the key: ${message}")
endif()
message(STATUS "rejected as expected: ${message}")
