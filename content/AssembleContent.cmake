# Assembles the demo content from the built bundles and hot-fix assemblies
# (cmake -P, run by content/CMakeLists.txt):
#
#   MODE=package  SRC=<content/res> BUILTIN=<content/Resources> BUNDLES=<dir> DLL=<dll>
#                 PDB=<pdb> OUT=<package dir>
#       OUT/res: the packaged "res" tree with manifest.json listing every file;
#       OUT/Resources: the built-in resources ("resources://" addresses);
#       OUT: the assembly and symbols again, for development loads
#   MODE=patch    SRC=<content/patches/x> FILES=<src@dest,...> OUT=<folder>
#       a patch folder: its version.json and the listed files

# Every folder argument must be given: an empty one would name the file-system root.
foreach(arg IN ITEMS OUT SRC)
  if(NOT ${arg})
    message(FATAL_ERROR "AssembleContent: ${arg} is not set")
  endif()
endforeach()
if(MODE STREQUAL "package")
  foreach(arg IN ITEMS BUILTIN BUNDLES DLL PDB)
    if(NOT ${arg} OR NOT EXISTS ${${arg}})
      message(FATAL_ERROR "AssembleContent: ${arg} (\"${${arg}}\") is not set or missing")
    endif()
  endforeach()
endif()

file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})

if(MODE STREQUAL "package")
  set(res ${OUT}/res)
  file(COPY ${BUNDLES}/ DESTINATION ${res})
  file(COPY ${SRC}/version.json DESTINATION ${res})
  file(COPY ${DLL} DESTINATION ${res})
  # Manifest of the tree: key "/" + relative path, value its ABData.
  file(GLOB_RECURSE files RELATIVE ${res} ${res}/*)
  list(SORT files)
  set(assets "")
  foreach(f IN LISTS files)
    file(MD5 ${res}/${f} md5)
    file(SIZE ${res}/${f} size)
    get_filename_component(name ${f} NAME)
    if(assets)
      string(APPEND assets ",\n")
    endif()
    string(APPEND assets "    \"/${f}\": {\"Name\": \"${name}\", \"Path\": \"${f}\", \"MD5\": \"${md5}\", \"Size\": ${size}}")
  endforeach()
  file(READ ${SRC}/version.json version_text)
  string(JSON version GET "${version_text}" version)
  file(WRITE ${res}/manifest.json
       "{\n  \"Assets\": {\n${assets}\n  },\n  \"Version\": \"${version}\",\n  \"PackageUrl\": \"\"\n}\n")
  # The completion marker goes in last.
  file(COPY ${SRC}/CopyResEndFile.json DESTINATION ${res})
  file(COPY ${BUILTIN}/ DESTINATION ${OUT}/Resources)
  file(COPY ${DLL} DESTINATION ${OUT})
  file(COPY_FILE ${PDB} ${OUT}/HotFix_Kestrel.pdb)
elseif(MODE STREQUAL "patch")
  file(COPY ${SRC}/version.json DESTINATION ${OUT})
  string(REPLACE "," ";" pairs "${FILES}")
  foreach(pair IN LISTS pairs)
    string(REPLACE "@" ";" pair "${pair}")
    list(GET pair 0 from)
    list(GET pair 1 to)
    get_filename_component(dir ${OUT}/${to} DIRECTORY)
    file(MAKE_DIRECTORY ${dir})
    file(COPY_FILE ${from} ${OUT}/${to})
  endforeach()
else()
  message(FATAL_ERROR "AssembleContent: MODE must be package or patch")
endif()
