# nl_add_tool(NAME LIBRARY): the program NAME from <dir>/main.cpp over
# LIBRARY, stamped after every link so that its self-check passes.
function(nl_add_tool name library)
  add_executable(${name} main.cpp)
  target_link_libraries(${name} PRIVATE ${library})
  if(NL_STATIC_PROGRAMS)
    set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
    target_link_options(${name} PRIVATE -static)
  elseif(NOT WIN32)
    set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  endif()
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND nl_stamp $<TARGET_FILE:${name}>
    VERBATIM)
  add_dependencies(${name} nl_stamp)
endfunction()
