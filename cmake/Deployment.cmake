# Reads the deployment settings (service hosts, update key) and writes them into a header, with
# the content-security policy composed from them.
file(READ "${QUILLO_DEPLOYMENT}" _deployment)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${QUILLO_DEPLOYMENT}")

foreach(_key updateEndpoint updatePubkey importOrigin modelHub contentNetwork deepinfraApi elevenlabsApi devServer)
  string(JSON _value GET "${_deployment}" ${_key})
  set(QUILLO_DEPLOY_${_key} "${_value}")
endforeach()
string(JSON _count LENGTH "${_deployment}" modelHubSubdomains)
set(_hub_sources "${QUILLO_DEPLOY_modelHub}")
if(_count GREATER 0)
  math(EXPR _last "${_count} - 1")
  foreach(_i RANGE ${_last})
    string(JSON _sub GET "${_deployment}" modelHubSubdomains ${_i})
    string(APPEND _hub_sources " ${_sub}")
  endforeach()
endif()

set(QUILLO_CONTENT_SECURITY_POLICY
  "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; worker-src 'self' blob:; connect-src 'self' ipc: http://ipc.localhost data: blob: ${_hub_sources} ${QUILLO_DEPLOY_contentNetwork} ${QUILLO_DEPLOY_deepinfraApi} ${QUILLO_DEPLOY_elevenlabsApi}; media-src 'self' blob:; style-src 'self' 'unsafe-inline'; img-src 'self' data:; object-src 'none'; base-uri 'self'")
set(QUILLO_AUTHORS "The Quillo developers" CACHE STRING "Authors named in the package information")
set(QUILLO_DIST_DIR "${CMAKE_BINARY_DIR}/dist")

configure_file("${CMAKE_SOURCE_DIR}/cmake/deployment.h.in" "${CMAKE_BINARY_DIR}/generated/deployment.h" @ONLY)
