#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The dialog of mpa-config under a private X server, driven by keys as a person would drive it.
#   e2e_dialog.sh <mpa-config> <source folder> <scenario>
# Exit 77 (skipped) when the X server tools are missing; a failure instead when CI is set.
MPA_CONFIG=$1
SOURCE_DIR=$2
scenario=$3
. "$(dirname "$0")/e2e_lib.sh"

# From the preset list, where the focus starts: presetButton, buttonLoad, buttonSave, errorLog,
# the tab bar, the "Audio Format" section button, then the page's lists and boxes.
tabs_to() {
    local n
    case $1 in
    layer) n=7 ;; mode) n=8 ;; bitrate) n=9 ;; psych) n=10 ;; emphasis) n=11 ;;
    private) n=12 ;; copyright) n=13 ;; crc) n=14 ;; original) n=15 ;;
    *) fail "no control $1" ;;
    esac
    local i
    for ((i = 0; i < n; i++)); do keys Tab; done
}

# The file without the lines of these keys, to compare what else a save kept.
other_lines() {
    local file=$1
    shift
    local pattern
    pattern=$(printf '%s|' "$@")
    grep -Ev "^(${pattern%|}) +=" "$file"
}

# The README's walk-through: Mono chosen by keys, OK, audio_mode = 3 and every other line kept.
scenario_readme_mono() {
    example_copy "$work/settings.cfg"
    start_dialog "$work/settings.cfg"
    tabs_to mode
    keys End Return
    expect_eq "exit code after OK" "$(wait_exit)" 0
    expect_eq "audio_mode" "$(setting "$work/settings.cfg" audio_mode)" 3
    diff <(other_lines "$SOURCE_DIR/examples/settings.cfg" audio_mode) \
        <(other_lines "$work/settings.cfg" audio_mode) || fail "other lines changed"
}

# Another program saves a key while the dialog is open: OK writes the key the user changed over
# the file as it is then, and the other program's value stays.
scenario_another_writer() {
    example_copy "$work/settings.cfg"
    start_dialog "$work/settings.cfg"
    "$MPA_CONFIG" set "$work/settings.cfg" copyright=1 emphasis=3 >/dev/null ||
        fail "the other writer's set failed"
    tabs_to mode
    keys End Return
    expect_eq "exit code after OK" "$(wait_exit)" 0
    expect_eq "audio_mode (the user's change)" "$(setting "$work/settings.cfg" audio_mode)" 3
    expect_eq "copyright (the other writer's)" "$(setting "$work/settings.cfg" copyright)" 1
    expect_eq "emphasis (the other writer's)" "$(setting "$work/settings.cfg" emphasis)" 3
}

# Escape rejects and leaves the file; Return presses OK; a failing check keeps the dialog open.
scenario_escape_return() {
    example_copy "$work/settings.cfg"
    cp "$work/settings.cfg" "$work/before.cfg"
    start_dialog "$work/settings.cfg"
    tabs_to mode
    keys End Escape
    expect_eq "exit code after Escape" "$(wait_exit)" 1
    cmp -s "$work/settings.cfg" "$work/before.cfg" || fail "Escape changed the file"

    start_dialog "$work/settings.cfg"
    keys Return
    expect_eq "exit code after Return" "$(wait_exit)" 0
    cmp -s "$work/settings.cfg" "$work/before.cfg" || fail "OK without changes changed the file"

    # Mono at 224 kbit/s is no Layer II format: Return leaves the dialog open, so the Escape
    # after it is what ends it.
    "$MPA_CONFIG" set "$work/settings.cfg" audio_mode=3 audio_bitrate=11 >/dev/null
    cp "$work/settings.cfg" "$work/before.cfg"
    start_dialog "$work/settings.cfg"
    keys Return
    dialog_running || fail "Return closed the dialog although the check fails"
    keys Escape
    expect_eq "exit code after a failed OK and Escape" "$(wait_exit)" 1
    cmp -s "$work/settings.cfg" "$work/before.cfg" || fail "a failed OK changed the file"

    # The same dialog, corrected by keys (192 kbit/s), then OK. The refused OK put the focus on
    # the info window: four Shift+Tab lead back to the preset list (Save, Load, Restore, list).
    start_dialog "$work/settings.cfg"
    keys Return
    keys shift+Tab shift+Tab shift+Tab shift+Tab
    tabs_to bitrate
    keys Up Return
    expect_eq "exit code after the corrected OK" "$(wait_exit)" 0
    expect_eq "audio_bitrate" "$(setting "$work/settings.cfg" audio_bitrate)" 10
    expect_eq "audio_mode" "$(setting "$work/settings.cfg" audio_mode)" 3
}

# Every list and box of the page, changed by keys, reaches the file through OK.
scenario_every_control() {
    example_copy "$work/settings.cfg"
    start_dialog "$work/settings.cfg"
    # Layer 2 -> Layer 1 (the bitrate index 10 stays: 320 kbit/s in the Layer I list).
    tabs_to layer
    keys Up Tab Down Tab Up Tab Down Tab End Tab space Tab space Tab space Tab space Return
    expect_eq "exit code" "$(wait_exit)" 0
    local key expected
    for expected in audio_layer=1 audio_mode=1 audio_bitrate=9 psych_model=2 emphasis=3 \
        extension=1 copyright=1 error_protection=1 original=0 audio_type=2 \
        audio_frequency=48000; do
        key=${expected%%=*}
        expect_eq "$key" "$(setting "$work/settings.cfg" "$key")" "${expected#*=}"
    done

    # And back: the dialog shows what the file holds, so undoing each change by keys restores
    # the original file.
    start_dialog "$work/settings.cfg"
    tabs_to layer
    keys Down Tab Up Tab Down Tab Up Tab Home Tab space Tab space Tab space Tab space Return
    expect_eq "exit code" "$(wait_exit)" 0
    cmp -s "$work/settings.cfg" "$SOURCE_DIR/examples/settings.cfg" ||
        fail "undoing every change by keys did not restore the file"
}

# Alt+L with a typed path loads into the dialog; Alt+S saves, with the overwrite question.
scenario_load_save() {
    example_copy "$work/settings.cfg"
    printf '[MPA Settings]\naudio_layer = 1\naudio_mode = 1\naudio_bitrate = 8\ncopyright = 1\n' \
        >"$work/load.cfg"
    cp "$work/settings.cfg" "$work/exists.cfg"
    start_dialog "$work/settings.cfg"

    keys alt+l
    focus "$(window_of "the load dialog" "^Load Config File")"
    type_text "$work/load.cfg"
    keys Return
    wait_until "the load dialog to close" window_gone "^Load Config File"
    dialog_running || fail "loading closed the dialog"
    focus "$DIALOG_WIN"

    # Save onto an existing file: No keeps it.
    keys alt+s
    focus "$(window_of "the save dialog" "^Save Config File")"
    type_text "$work/exists.cfg"
    keys Return
    focus "$(window_of "the overwrite question" "^Quillbarrow MPEG-1/2 Audio Encoder$")"
    keys n
    wait_until "the question to close" window_gone "^Quillbarrow MPEG-1/2 Audio Encoder$"
    cmp -s "$work/exists.cfg" "$work/settings.cfg" || fail "No overwrote the file"

    # Yes writes the working copy into it.
    focus "$DIALOG_WIN"
    keys alt+s
    focus "$(window_of "the save dialog" "^Save Config File")"
    type_text "$work/exists.cfg"
    keys Return
    focus "$(window_of "the overwrite question" "^Quillbarrow MPEG-1/2 Audio Encoder$")"
    keys y
    wait_until "the question to close" window_gone "^Quillbarrow MPEG-1/2 Audio Encoder$"
    wait_until "the save" output_is 1 setting "$work/exists.cfg" audio_layer
    expect_eq "saved audio_bitrate" "$(setting "$work/exists.cfg" audio_bitrate)" 8
    expect_eq "saved copyright" "$(setting "$work/exists.cfg" copyright)" 1
    grep -q '^output_folder ' "$work/exists.cfg" || fail "the save lost the other section"

    # A name without a settings suffix gets ".ini"; no question for a new file.
    focus "$DIALOG_WIN"
    keys alt+s
    focus "$(window_of "the save dialog" "^Save Config File")"
    type_text "$work/fresh"
    keys Return
    wait_until "fresh.ini" test -s "$work/fresh.ini"
    expect_eq "fresh audio_mode" "$(setting "$work/fresh.ini" audio_mode)" 1

    # The dialog's file, still untouched, gets the loaded settings on OK.
    cmp -s "$work/settings.cfg" "$SOURCE_DIR/examples/settings.cfg" ||
        fail "the dialog's file changed before OK"
    focus "$DIALOG_WIN"
    keys Return
    expect_eq "exit code" "$(wait_exit)" 0
    expect_eq "audio_layer after OK" "$(setting "$work/settings.cfg" audio_layer)" 1
    expect_eq "audio_mode after OK" "$(setting "$work/settings.cfg" audio_mode)" 1
}

# centred_over HOST: the dialog's window lies where the centring formula puts it over HOST.
check_centred_over() {
    local host=$1
    local hx hy hw hh dx dy dw dh
    read -r hx hy hw hh < <(geometry "$host")
    read -r dx dy dw dh < <(geometry "$DIALOG_WIN")
    expect_eq "dialog size" "$dw x $dh" "400 x 500"
    # Shell arithmetic divides integers truncating toward zero, as the formula does.
    local x=$(((hx + hx + hw) / 2 - 400 / 2)) y=$(((hy + hy + hh) / 2 - 500 / 2))
    expect_eq "dialog position over $hx,$hy ${hw}x$hh" "$dx $dy" "$x $y"
    xprop -id "$DIALOG_WIN" WM_TRANSIENT_FOR | grep -qi "$(printf '0x%x' "$host")" ||
        fail "the dialog is not transient for the host window"
    xprop -id "$DIALOG_WIN" _NET_WM_STATE | grep -q _NET_WM_STATE_MODAL ||
        fail "the dialog is not marked modal"
}

# Over a native window of another program (--parent), centred by the formula; Escape and OK.
scenario_native_parent() {
    example_copy "$work/settings.cfg"
    xmessage -bw 0 -geometry 801x601+100+50 -title e2e-host-a host >/dev/null 2>&1 &
    started_pids="$started_pids $!"
    local host
    host=$(window_of "the host window" "^e2e-host-a$")
    start_dialog "$work/settings.cfg" --parent "$host"
    check_centred_over "$host"
    expect_eq "position for the example of left 100, top 50, right 901, bottom 651" \
        "$(geometry "$DIALOG_WIN" | cut -d' ' -f1-2)" "300 100"
    keys Escape
    expect_eq "exit code after Escape" "$(wait_exit)" 1
    cmp -s "$work/settings.cfg" "$SOURCE_DIR/examples/settings.cfg" || fail "Escape changed it"

    # A host partly above the screen, whose top and bottom add up to an odd negative sum.
    xmessage -bw 0 -geometry 333x277+20+20 -title e2e-host-b host >/dev/null 2>&1 &
    started_pids="$started_pids $!"
    host=$(window_of "the second host window" "^e2e-host-b$")
    xdotool windowmove --sync "$host" 17 -251 2>/dev/null ||
        xdotool windowmove "$host" 17 -251
    wait_until "the host to move" output_is -251 top_of "$host"
    start_dialog "$work/settings.cfg" --parent "$host"
    check_centred_over "$host"
    expect_eq "position with truncating division" \
        "$(geometry "$DIALOG_WIN" | cut -d' ' -f1-2)" "-17 -362"
    tabs_to mode
    keys End Return
    expect_eq "exit code after OK" "$(wait_exit)" 0
    expect_eq "audio_mode" "$(setting "$work/settings.cfg" audio_mode)" 3
}

same_image() {
    [ "$(compare -metric AE "$work/$1.png" "$work/$2.png" null: 2>&1)" = 0 ]
}

# window_image NAME: the dialog's window as an image in the work folder, once it has settled
# (two captures in a row alike), so that a slow first paint (a sanitizer build, a loaded
# machine) is never taken for the dialog's look.
window_image() {
    import -window "$DIALOG_WIN" "$work/$1.png"
    local end=$((SECONDS + DEADLINE))
    while :; do
        import -window "$DIALOG_WIN" "$work/$1.settle.png"
        [ "$(compare -metric AE "$work/$1.png" "$work/$1.settle.png" null: 2>&1)" = 0 ] && break
        mv -f "$work/$1.settle.png" "$work/$1.png"
        [ $SECONDS -lt $end ] || fail "the dialog's window did not settle"
        sleep 0.1
    done
    rm -f "$work/$1.settle.png"
}

# F6 puts on the skin "metal", F5 the skin "default" again, pixel for pixel.
scenario_skins() {
    command -v import >/dev/null && command -v compare >/dev/null ||
        missing_tool "imagemagick is not installed"
    example_copy "$work/settings.cfg"
    start_dialog "$work/settings.cfg"
    window_image initial
    keys F6
    wait_until "the metal skin" eval 'window_image metal; ! same_image metal initial'
    keys F6
    window_image metal2
    keys F5
    wait_until "the default skin" eval 'window_image default; same_image default initial'
    # The skin is a look only: OK still saves what the dialog holds.
    keys Return
    expect_eq "exit code" "$(wait_exit)" 0
    cmp -s "$work/settings.cfg" "$SOURCE_DIR/examples/settings.cfg" || fail "skins changed it"
}

# mean_in IMAGE GEOMETRY FX: the mean of an expression over a part of a window image.
mean_in() {
    convert "$work/$1.png" -crop "$2" +repage -fx "$3" -format '%[fx:mean]' info:
}

# The flags word: by names and by number.
scenario_flags() {
    command -v import >/dev/null && command -v convert >/dev/null ||
        missing_tool "imagemagick is not installed"
    # Mono at 224 kbit/s gives an error message to look at.
    example_copy "$work/settings.cfg"
    "$MPA_CONFIG" set "$work/settings.cfg" audio_mode=3 audio_bitrate=11 >/dev/null
    cp "$work/settings.cfg" "$work/before.cfg"
    # The info window's inside and the banner, in window coordinates.
    local info=330x30+28+162 banner=360x60+20+15 red='r>0.7&&g<0.3&&b<0.3'

    # basic only: no file buttons (Alt+L opens nothing, so the Escape after it closes the
    # dialog) and no initial check (the info window is empty).
    start_dialog "$work/settings.cfg" --flags basic
    window_image basic
    [ "$(mean_in basic $info 'r>0.2||g>0.2||b>0.2')" = 0 ] ||
        fail "the info window shows text without files and before any action"
    keys alt+l Escape
    expect_eq "exit code after Alt+L and Escape without files" "$(wait_exit)" 1

    # files as a number (16): the initial check ran and shows its error, in white without
    # "coloured"; Alt+L opens the load dialog.
    start_dialog "$work/settings.cfg" --flags 16
    window_image files
    [ "$(mean_in files $info 'r>0.5&&g>0.5&&b>0.5')" != 0 ] ||
        fail "the initial check shows no message"
    [ "$(mean_in files $info "$red")" = 0 ] || fail "a message is red without coloured"
    keys alt+l
    focus "$(window_of "the load dialog" "^Load Config File")"
    keys Escape
    wait_until "the load dialog to close" window_gone "^Load Config File"
    focus "$DIALOG_WIN"
    keys Escape
    expect_eq "exit code" "$(wait_exit)" 1

    # files + coloured: the error is red.
    start_dialog "$work/settings.cfg" --flags files,coloured
    window_image coloured
    [ "$(mean_in coloured $info "$red")" != 0 ] || fail "the error is not red with coloured"
    keys Escape
    wait_exit >/dev/null

    # files + no-initial-check: nothing in the info window.
    start_dialog "$work/settings.cfg" --flags files,no-initial-check,coloured
    window_image nocheck
    [ "$(mean_in nocheck $info 'r>0.2||g>0.2||b>0.2')" = 0 ] ||
        fail "no-initial-check still shows messages"
    keys Escape
    wait_exit >/dev/null

    # hide-banner: the banner's dark picture is gone, in both skins.
    start_dialog "$work/settings.cfg" --flags basic,hide-banner
    window_image nobanner
    local dark='(r+g+b)/3<0.35'
    [ "$(mean_in basic $banner "$dark" | cut -c1-3)" != 0 ] || fail "no banner by default"
    awk "BEGIN { exit !($(mean_in nobanner $banner "$dark") < 0.05) }" ||
        fail "the banner shows with hide-banner"
    keys F6
    wait_until "the metal skin" eval 'window_image nobanner_metal; ! same_image nobanner_metal nobanner'
    awk "BEGIN { exit !($(mean_in nobanner_metal $banner "(r+g+b)/3<0.2") < 0.05) }" ||
        fail "the banner shows in the metal skin"
    keys Escape
    wait_exit >/dev/null

    # lock-preset: the preset list is drawn disabled.
    start_dialog "$work/settings.cfg" --flags basic,files,lock-preset
    window_image locked
    keys Escape
    wait_exit >/dev/null
    start_dialog "$work/settings.cfg" --flags basic,files
    window_image unlocked
    keys Escape
    wait_exit >/dev/null
    local preset=140x22+105+105
    convert "$work/locked.png" -crop $preset +repage "$work/locked_preset.png"
    convert "$work/unlocked.png" -crop $preset +repage "$work/unlocked_preset.png"
    same_image locked_preset unlocked_preset && fail "the preset list looks the same locked"

    cmp -s "$work/settings.cfg" "$work/before.cfg" || fail "a cancelled dialog changed the file"
}

start_x
"scenario_$scenario"
echo PASS
