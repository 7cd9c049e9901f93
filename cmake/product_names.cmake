# The product's names, each written only here. CMake passes them to the C++ code (the generated
# product_names.h), to the installers (tools/make-installer.sh, tools/make-msi.sh) and to the
# shell tools and tests, which read this file through tools/product-names.sh: keep every line a
# plain set(NAME "value").

# The program, its library, the user guide and the release manifest on the update share.
set(NOMIKU_PROGRAM_FILE "Nomiku.exe")
set(NOMIKU_LIBRARY_FILE "Vexal.dll")
set(NOMIKU_GUIDE_FILE "Nomiku.txt")
set(NOMIKU_MANIFEST_FILE "Nomiku.manifest")
# The program's name on the update share (a share may refuse to serve files named *.exe).
set(NOMIKU_PACKAGE_PROGRAM_FILE "Nomiku.ex$")
# The class of the main window, which the installers look for to close a running program.
set(NOMIKU_WINDOW_CLASS "TFormWinUI")
# The maker: the version information, and the folder of the settings under APPDATA and of the
# shared state under ProgramData.
set(NOMIKU_MAKER "Morivane")
# The folder of the update package on the update share.
set(NOMIKU_UPDATE_PACKAGE_FOLDER "Nomiku_Metriva")
