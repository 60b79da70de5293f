# The core is standard C++ only: refuse any Qt include under src/core.
file(GLOB_RECURSE core_files "${CORE_DIR}/*.h" "${CORE_DIR}/*.hpp" "${CORE_DIR}/*.cpp")
foreach(f ${core_files})
  file(STRINGS "${f}" hits REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"](Q[A-Za-z]|Qt[A-Za-z]*/)")
  if(hits)
    message(FATAL_ERROR "Qt include in the core (standard C++ only): ${f}: ${hits}")
  endif()
endforeach()
