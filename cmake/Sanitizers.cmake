if(PENDREL_SANITIZE)
  add_compile_options(-fsanitize=${PENDREL_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=${PENDREL_SANITIZE})
endif()
