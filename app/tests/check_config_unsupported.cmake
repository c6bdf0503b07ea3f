# Runs check_config on copies of app.json with one setting this shell does not carry out set to
# something other than its default, and expects each to fail the build check with its message.
file(READ "${APP_JSON}" text)
set(cases
  "\"csp\": null|\"csp\": \"default-src 'self'\"|csp"
  "\"freezePrototype\": false|\"freezePrototype\": true|freezePrototype"
  "\"messagePattern\": \"direct\"|\"messagePattern\": \"isolated\"|messagePattern"
  "\"trayIcon\": null|\"trayIcon\": {\"iconPath\": \"icons/32x32.png\"}|trayIcon"
  "\"macosPrivateApi\": false|\"macosPrivateApi\": true|macosPrivateApi"
  "\"fileProtocol\": { \"enabled\": false|\"fileProtocol\": { \"enabled\": true|fileProtocol")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 from)
  list(GET parts 1 to)
  list(GET parts 2 key)
  string(FIND "${text}" "${from}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "app.json has no `${from}` to change")
  endif()
  string(REPLACE "${from}" "${to}" changed "${text}")
  file(WRITE "${WORK_DIR}/app-${key}.json" "${changed}")
  execute_process(COMMAND "${CHECK_CONFIG}" "${WORK_DIR}/app-${key}.json" RESULT_VARIABLE status ERROR_VARIABLE out)
  if(status EQUAL 0 OR NOT out MATCHES "`${key}` is not supported by this shell")
    message(FATAL_ERROR "check_config accepted ${key} set: ${out}")
  endif()
endforeach()
execute_process(COMMAND "${CHECK_CONFIG}" "${APP_JSON}" RESULT_VARIABLE status ERROR_VARIABLE out)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "check_config refused the program's own app.json: ${out}")
endif()
