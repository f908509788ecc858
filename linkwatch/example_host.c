/* A host program of LinkWatch that knows nothing of this project: it loads the library with
 * dlopen, checks the connection and the reachability of one server, and prints the answer.
 *   example_host <path of LinkWatch.so> <check URL>
 * prints "alive <0|1> error <code> <text>" and exits 0; 2 on bad usage, 3 when the library or
 * one of its exports is missing. */
#include <dlfcn.h>
#include <locale.h>
#include <stdio.h>
#include <stdlib.h>
#include <wchar.h>

#include "linkwatch/LinkWatch.h"

struct LinkWatchApi {
    void (*init)(void);
    void (*exit)(void);
    void (*setCheckUrl)(wchar_t*);
    unsigned char (*alive)(int);
    int (*error)(void);
    wchar_t* (*errorMsg)(void);
    wchar_t* (*allocString)(const wchar_t*);
    void (*freeString)(wchar_t*);
};

static int Bind(void* library, const char* name, void** function)
{
    *function = dlsym(library, name);
    if (!*function)
        fprintf(stderr, "example_host: %s missing\n", name);
    return *function != NULL;
}

int main(int argc, char** argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: example_host <LinkWatch.so> <check URL>\n");
        return 2;
    }
    setlocale(LC_ALL, ""); /* the terminal's encoding for the URL argument and the text */
    void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        fprintf(stderr, "example_host: %s\n", dlerror());
        return 3;
    }
    struct LinkWatchApi api;
    /* Converting dlsym's object pointer to a function pointer through void** is the POSIX idiom. */
    if (!Bind(library, "__InitLinkWatch", (void**)&api.init) || !Bind(library, "__ExitLinkWatch", (void**)&api.exit) ||
        !Bind(library, "__SetCheckURL", (void**)&api.setCheckUrl) || !Bind(library, "__GetNetworkAlive", (void**)&api.alive) ||
        !Bind(library, "__GetNetworkError", (void**)&api.error) ||
        !Bind(library, "__GetNetworkErrorMsg", (void**)&api.errorMsg) ||
        !Bind(library, "LinkWatchAllocString", (void**)&api.allocString) ||
        !Bind(library, "LinkWatchFreeString", (void**)&api.freeString))
        return 3;

    size_t length = mbstowcs(NULL, argv[2], 0);
    if (length == (size_t)-1) {
        fprintf(stderr, "example_host: the URL is not text of this locale\n");
        return 2;
    }
    wchar_t* url = malloc((length + 1) * sizeof(wchar_t));
    if (!url)
        return 2;
    mbstowcs(url, argv[2], length + 1);

    api.init();
    api.setCheckUrl(api.allocString(url)); /* the library's copy is handed over */
    free(url);
    const int alive = api.alive(NETCHECK_LAN | NETCHECK_URL);
    wchar_t* text = api.errorMsg(); /* ours to release */
    printf("alive %d error %d %ls\n", alive, api.error(), text ? text : L"");
    api.freeString(text);
    api.exit();
    dlclose(library);
    return 0;
}
