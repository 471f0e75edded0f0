# Every target of the tree builds with these. Four-character constants
# ('ENCD') are how the BeOS API names message codes and types, so the
# multi-character warning says nothing useful here.
add_compile_options(-Wall -Wextra -Wno-multichar)
if(PENDREL_WERROR)
  add_compile_options(-Werror)
endif()
