# Fails when the executable needs a shared liblua or libluabind: Lua must be
# linked statically so that the process holds exactly one copy of it.
execute_process(COMMAND readelf -d ${EXE} OUTPUT_VARIABLE dyn RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "readelf failed on ${EXE}")
endif()
if(dyn MATCHES "NEEDED[^\n]*(liblua|libluabind)")
  message(FATAL_ERROR "${EXE} links a shared Lua or luabind:\n${dyn}")
endif()
