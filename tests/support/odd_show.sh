# Sourced by the end-to-end tests and the checks in tools/check: the show's
# files as the build lists them from the show's table, and a show folder
# with an odd kind of file (see make_odd_file --list) under each image name.

# read_show_files LIST (the build's show-files.tsv): the image files in slot
# order (IMAGE_FILES), the message each one's failure gives (IMAGE_MESSAGES),
# the music (MUSIC_FILE) and the scenes' display routines in time order
# (SCENE_ROUTINES).
read_show_files() {
    local kind file message rest
    IMAGE_FILES=()
    IMAGE_MESSAGES=()
    MUSIC_FILE=""
    SCENE_ROUTINES=()
    while IFS=$'\t' read -r kind file message rest; do
        case $kind in
            image) IMAGE_FILES+=("$file"); IMAGE_MESSAGES+=("$message") ;;
            music) MUSIC_FILE=$file ;;
            scene) SCENE_ROUTINES+=("$message") ;;   # name, routine, start, end
        esac
    done < "$1"
    [ ${#IMAGE_FILES[@]} -gt 0 ] && [ -n "$MUSIC_FILE" ] && [ ${#SCENE_ROUTINES[@]} -gt 0 ] ||
        { echo "no show files or scenes listed in $1" >&2; return 1; }
}

# One kind a slot, refused and valid mixed; "unreadable" is left out, as
# root, who runs these, reads it all the same.
MIXED_SHOW_KINDS=(missing zero-bytes truncated-header truncated-data jpeg text directory dangling-link fifo
                  huge-claim too-wide bad-crc-data bad-crc-text text-bomb one-pixel 16-bit palette grey-alpha
                  interlaced)

# make_mixed_show MAKE_ODD_FILE FOLDER
make_mixed_show() {
    local make=$1 folder=$2 to_make=() i
    mkdir -p "$folder"
    for i in "${!IMAGE_FILES[@]}"; do
        to_make+=("${MIXED_SHOW_KINDS[$i]}" "$folder/${IMAGE_FILES[$i]}")
    done
    "$make" "${to_make[@]}"
}
