# Splits heaptrack's peak-consumption stacks (heaptrack_print --flamegraph-cost-type peak -F)
# into what the graphics driver allocated and what the game did. An allocation belongs to the
# driver when it was made below a call into OpenGL: its innermost frame has no symbols (the
# driver ships none) and the innermost frame that has them is one of ours that calls OpenGL.
{
    bytes = $NF
    $NF = ""
    sub(/; *$/, "")
    count = split($0, frame, ";")
    last = ""
    for (i = count; i >= 1; i--)
        if (frame[i] !~ /^ *0x/) { last = frame[i]; break }
    inDriver = frame[count] ~ /^ *0x/ &&
        last ~ /gl_render_server|window\.cpp|ImGui_ImplOpenGL3|ui_overlay|SDL_GL|capture/
    if (inDriver) driver += bytes; else game += bytes
}
END {
    printf "heap at its peak: game %.1f MiB, graphics driver %.1f MiB\n", game / 1048576, driver / 1048576
}
