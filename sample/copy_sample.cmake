# Copies the sample game another build folder made (FROM) into this one's (TO): every file and
# folder of the game, not the build system's own, and Morvane.ini last, as the builder writes it.
file(GLOB entries RELATIVE "${FROM}" "${FROM}/*")
list(REMOVE_ITEM entries CMakeFiles cmake_install.cmake CTestTestfile.cmake Makefile Morvane.ini)
foreach(entry IN LISTS entries)
  file(REMOVE_RECURSE "${TO}/${entry}")
  file(COPY "${FROM}/${entry}" DESTINATION "${TO}")
endforeach()
file(COPY "${FROM}/Morvane.ini" DESTINATION "${TO}")
file(TOUCH "${TO}/Morvane.ini")
