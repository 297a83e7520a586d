# The real program under valgrind's memcheck for a whole fast-forwarded show
# on a small screen, with a show folder of every kind of odd image (the
# loader's error paths and its good paths both run). It must end by itself
# with status 0 after every scene, and valgrind must report no error and no
# leak ("definitely" or "indirectly" lost). ostrel.supp silences only the
# GL driver, X, SDL and the loader, never the program's own code.
#   $1: ostrel   $2: the display-log preload library   $3: the build's
#   show folder (beside it, the list of the show's files)   $4: make_odd_file
#   $5: where to keep valgrind's log (optional)
source "$(dirname "$0")/../e2e/lib.sh"

here=$(cd "$(dirname "$0")" && pwd)
log=${5:-$WORK/valgrind.log}
make_mixed_show "$MAKE_ODD_FILE" "$WORK/show"

# Slow as the show runs under valgrind, the clock runs at its own speed, so
# every scene still gets frames on a busy machine (twice as fast, a scene's
# first frame under valgrind could outlast tunnel A's 19.5 s beside two
# busy processes); the renderer draws in the program's own thread
# (LP_NUM_THREADS=0), which valgrind runs far faster.
start_xvfb 64x48
start_program env SDL_AUDIODRIVER=dummy LP_NUM_THREADS=0 \
    valgrind --error-exitcode=99 --leak-check=full --show-leak-kinds=definite,indirect \
    --errors-for-leak-kinds=definite,indirect --keep-debuginfo=yes --child-silent-after-fork=yes \
    --num-callers=40 --suppressions="$here/ostrel.supp" --log-file="$log"
# The show lasts 225 s; the limit only tells a hang from a far busier
# machine.
wait_program 900
summary=$(grep 'ERROR SUMMARY' "$log" | tail -n1)
echo "valgrind: $summary"
grep -E 'definitely lost|indirectly lost' "$log" | sed 's/^==[0-9]*== */valgrind: /'
[ "$STATUS" = 0 ] || fail "the show under valgrind ended with status $STATUS (99: valgrind found errors; see $log)"
grep -q 'ERROR SUMMARY: 0 errors' "$log" || fail "valgrind reported errors: see $log"
scenes=$(scene_line)
[ "$scenes" = "$ALL_SCENES" ] || fail "under valgrind the scenes registered were '$scenes'"
echo "valgrind: the whole show, every scene, status 0"
