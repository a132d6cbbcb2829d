# Warning set shared by every target of the project.
set(ORBIAN_WARNINGS
  -Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers
  -Wno-unused-function)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # The engine stores and compares four-character ids and packs records by hand;
  # these gcc warnings fire on deliberate, checked byte work.
  list(APPEND ORBIAN_WARNINGS -Wno-class-memaccess -Wno-stringop-overflow)
endif()
if(ORBIAN_WERROR)
  list(APPEND ORBIAN_WARNINGS -Werror)
endif()

function(orbian_warnings target)
  target_compile_options(${target} PRIVATE ${ORBIAN_WARNINGS})
endfunction()
