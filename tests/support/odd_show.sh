# Sourced by the end-to-end tests and the checks in tools/check: the
# nineteen image files in slot order, and a show folder with an odd kind of
# file (see make_odd_file --list) under each name.
IMAGE_FILES=(af.png sticks8.png tentacle.png ts2.png sticks7.png cubes.png 1.png 2.png 3.png 4.png
             6.png 7.png 8.png pz.png el.png tovl.png cb.png ttx.png cred2.png)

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
