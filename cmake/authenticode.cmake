# Authenticode signing of the Windows build. With a certificate, the executable (after linking),
# the uninstaller (as makensis writes it) and the installer (last) are signed with osslsigncode,
# SHA-256; without one nothing is signed (CI builds unsigned).
#
#   VELMORAN_SIGN_CERT           PKCS#12 file (.p12/.pfx) with certificate, chain and key; or the PEM
#                                certificate (and chain) when VELMORAN_SIGN_KEY is given
#   VELMORAN_SIGN_KEY            the PEM private key for a PEM certificate
#   VELMORAN_SIGN_PASSWORD_ENV   the NAME of the environment variable that holds the password of the
#                                PKCS#12 file or key, read at signing time (default VELMORAN_SIGN_PASSWORD;
#                                unset variable: no password); the password itself is never written
#   VELMORAN_SIGN_TIMESTAMP_URL  an RFC 3161 time-stamping server; only then is a timestamp added
#                                (it needs the network). Releases should be timestamped, so that the
#                                signature stays valid after the certificate expires.

set(VELMORAN_SIGN_CERT "" CACHE FILEPATH "Authenticode certificate: PKCS#12, or PEM with VELMORAN_SIGN_KEY (empty: unsigned)")
set(VELMORAN_SIGN_KEY "" CACHE FILEPATH "PEM private key of a PEM VELMORAN_SIGN_CERT")
set(VELMORAN_SIGN_PASSWORD_ENV "VELMORAN_SIGN_PASSWORD" CACHE STRING
    "Name of the environment variable holding the certificate's or key's password at build time")
set(VELMORAN_SIGN_TIMESTAMP_URL "" CACHE STRING "RFC 3161 time-stamping URL (empty: no timestamp)")

set(_velmoran_authenticode_template "${CMAKE_CURRENT_LIST_DIR}/../app/windows/authenticode-sign.in")

# velmoran_authenticode_script(<script> CERT <file> [KEY <file>] [PASSWORD_ENV <name>]
#                              [TIMESTAMP_URL <url>] [CHECK_FILES])
# Writes <script>, which signs the one file it is given in place. CHECK_FILES: the certificate and
# key must exist now (the build's; a test makes its own at test time).
function(velmoran_authenticode_script script)
  cmake_parse_arguments(PARSE_ARGV 1 arg "CHECK_FILES" "CERT;KEY;PASSWORD_ENV;TIMESTAMP_URL" "")
  find_program(OSSLSIGNCODE osslsigncode REQUIRED)
  foreach(value IN ITEMS "${arg_CERT}" "${arg_KEY}" "${arg_PASSWORD_ENV}" "${arg_TIMESTAMP_URL}" "${script}")
    if(value MATCHES "['$\n]")
      message(FATAL_ERROR "Authenticode signing: ${value}: quotes, dollar signs and line breaks are not supported")
    endif()
  endforeach()
  if(arg_PASSWORD_ENV AND NOT arg_PASSWORD_ENV MATCHES "^[A-Za-z_][A-Za-z0-9_]*$")
    message(FATAL_ERROR "VELMORAN_SIGN_PASSWORD_ENV: ${arg_PASSWORD_ENV} is not an environment variable's name")
  endif()
  if(arg_TIMESTAMP_URL AND NOT arg_TIMESTAMP_URL MATCHES "^https?://")
    message(FATAL_ERROR "VELMORAN_SIGN_TIMESTAMP_URL: ${arg_TIMESTAMP_URL} is not an http or https URL")
  endif()
  if(arg_CHECK_FILES)
    foreach(file IN ITEMS "${arg_CERT}" "${arg_KEY}")
      if(file AND NOT EXISTS "${file}")
        message(FATAL_ERROR "Authenticode signing: ${file} does not exist")
      endif()
    endforeach()
    if(NOT arg_KEY)
      file(READ "${arg_CERT}" head LIMIT 64)
      if(head MATCHES "-----BEGIN")
        message(FATAL_ERROR "VELMORAN_SIGN_CERT is PEM: give its private key in VELMORAN_SIGN_KEY")
      endif()
    endif()
  endif()
  set(OSSLSIGNCODE "${OSSLSIGNCODE}")
  set(SIGN_CERT "${arg_CERT}")
  set(SIGN_KEY "${arg_KEY}")
  set(SIGN_PASSWORD_ENV "${arg_PASSWORD_ENV}")
  set(SIGN_TIMESTAMP_URL "${arg_TIMESTAMP_URL}")
  configure_file("${_velmoran_authenticode_template}" "${script}" @ONLY
                 FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE)
endfunction()

set(VELMORAN_SIGN_SCRIPT "")
if(VELMORAN_SIGN_CERT)
  set(VELMORAN_SIGN_SCRIPT "${CMAKE_BINARY_DIR}/authenticode/sign")
  velmoran_authenticode_script("${VELMORAN_SIGN_SCRIPT}" CHECK_FILES
    CERT "${VELMORAN_SIGN_CERT}" KEY "${VELMORAN_SIGN_KEY}"
    PASSWORD_ENV "${VELMORAN_SIGN_PASSWORD_ENV}" TIMESTAMP_URL "${VELMORAN_SIGN_TIMESTAMP_URL}")
  if(VELMORAN_SIGN_TIMESTAMP_URL)
    message(STATUS "Authenticode signing with ${VELMORAN_SIGN_CERT}, timestamped by ${VELMORAN_SIGN_TIMESTAMP_URL}")
  else()
    message(STATUS "Authenticode signing with ${VELMORAN_SIGN_CERT}, not timestamped")
  endif()
elseif(VELMORAN_SIGN_KEY OR VELMORAN_SIGN_TIMESTAMP_URL)
  message(FATAL_ERROR "VELMORAN_SIGN_KEY and VELMORAN_SIGN_TIMESTAMP_URL need VELMORAN_SIGN_CERT")
endif()
