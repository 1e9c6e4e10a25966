# One static library per folder. A folder's headers are reachable only by the targets that link
# its library: each library puts its folder behind an include root of its own (a link in the
# build tree), so that an include of a folder not linked is a build error and the dependencies
# between folders stay one way.
function(lumetrak_include_root target scope folder)
    set(root ${PROJECT_BINARY_DIR}/include-roots/${folder})
    file(MAKE_DIRECTORY ${root})
    if(NOT EXISTS ${root}/${folder})
        file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
    endif()
    target_include_directories(${target} ${scope} ${root})
endfunction()

function(lumetrak_library name folder)
    add_library(${name} STATIC ${ARGN})
    lumetrak_include_root(${name} PUBLIC ${folder})
endfunction()
