# glm for the cross builds: headers only, from a folder that holds
# nothing else.
if(NOT TARGET glm::glm)
  add_library(glm::glm INTERFACE IMPORTED)
  get_filename_component(_glm_include "${CMAKE_CURRENT_LIST_DIR}/../../../include" ABSOLUTE)
  set_target_properties(glm::glm PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${_glm_include}")
  unset(_glm_include)
endif()
