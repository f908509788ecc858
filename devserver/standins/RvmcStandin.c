/* The development kit's stand-in for the player, for runs of the programs that start it: it
 * records how it was started and ends. Each start appends to RVMC.args in its own folder the
 * line "start" and then every argument on a line of its own. */
#include <limits.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    static const char name[] = "RVMC.args";
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - sizeof name);
    if (length <= 0)
        return 1;
    path[length] = '\0';
    char* slash = strrchr(path, '/');
    if (!slash)
        return 1;
    strcpy(slash + 1, name);
    FILE* out = fopen(path, "a");
    if (!out)
        return 1;
    fputs("start\n", out);
    for (int i = 1; i < argc; ++i)
        fprintf(out, "%s\n", argv[i]);
    return fclose(out) == 0 ? 0 : 1;
}
