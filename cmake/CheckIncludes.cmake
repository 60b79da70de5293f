# Who may include whom (see ARCHITECTURE.md). Each rule names a room under
# src/ and the rooms its files must never include; a hit fails the
# configure step and the `include_rules_check` target.
#   cmake -DSRC_DIR=<src> -P CheckIncludes.cmake
set(rules
  # room             never includes
  "core"             "formats|platform|app|overview|editor|dialogs|widgets|common|print|fonttest"
  "formats"          "platform|app|overview|editor|dialogs|widgets|common|print|fonttest"
  "platform"         "formats|app|overview|editor|dialogs|widgets|common|print|fonttest"
  "ui/common"        "formats|app|overview|editor|dialogs|widgets|print|fonttest"
  "ui/widgets"       "formats|app|overview|editor|dialogs|print|fonttest"
  "ui/dialogs"       "app|overview|editor|print|fonttest"
  "ui/overview"      "formats|app|editor|print|fonttest"
  "ui/editor"        "formats|app|overview|print|fonttest"
  "ui/print"         "formats|app|overview|editor|fonttest"
  "ui/fonttest"      "formats|app|overview|editor|print"
  "ui/trace"         "formats|app|overview|editor|print|fonttest"
  "cli"              "app|overview|editor|dialogs|widgets|common|print|fonttest"
)
set(failures "")
list(LENGTH rules n)
math(EXPR last "${n} - 1")
foreach(i RANGE 0 ${last} 2)
  math(EXPR j "${i} + 1")
  list(GET rules ${i} room)
  list(GET rules ${j} banned)
  set(banned_re "${banned}")
  file(GLOB_RECURSE files "${SRC_DIR}/${room}/*.h" "${SRC_DIR}/${room}/*.cpp")
  foreach(f ${files})
    file(STRINGS "${f}" hits REGEX "^[ \t]*#[ \t]*include[ \t]*\"(${banned_re})/")
    # The core's own print/ (the sheet layout) shares its folder name with
    # the printing dialogs: a core file including a core header is no crossing.
    if(hits AND room STREQUAL "core")
      set(kept "")
      foreach(h ${hits})
        string(REGEX REPLACE "^[^\"]*\"([^\"]+)\".*$" "\\1" inc "${h}")
        if(NOT EXISTS "${SRC_DIR}/core/${inc}")
          list(APPEND kept "${h}")
        endif()
      endforeach()
      set(hits "${kept}")
    endif()
    if(hits)
      file(RELATIVE_PATH rel "${SRC_DIR}" "${f}")
      string(APPEND failures "  src/${rel}: ${hits}\n")
    endif()
  endforeach()
endforeach()
if(failures)
  message(FATAL_ERROR "Includes across room boundaries (see ARCHITECTURE.md):\n${failures}")
endif()
