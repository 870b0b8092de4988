/* Plain C peers for the engine benchmark: a whois server and two whois
 * clients that share nothing with the program, so the program's figures can
 * be read against what the machine allows.
 *
 * Every name whose label ends in '7' is free ("no matching record"); any
 * other gets a short registered record naming it. */
#ifndef DOMSCOUT_BENCH_WHOIS_PEERS_H
#define DOMSCOUT_BENCH_WHOIS_PEERS_H

#include <sys/types.h>

#ifdef __cplusplus
extern "C" {
#endif

struct peer_server {
    pid_t pid;
    int port;
};

/* Starts the server in a child process on 127.0.0.1 (an epoll loop that
 * answers each query `delay_ms` after it arrived). 0 on success. */
int peer_server_start(struct peer_server *server, int delay_ms);
void peer_server_stop(struct peer_server *server);

/* The same `names` queries ("%0*d.cn", width `digits`), `in_flight` at a
 * time. Each returns the number of answers that read right (free or taken
 * as the server decides), or -1 when it could not run. */
long peer_client_threads(int port, long names, int digits, int in_flight);
long peer_client_epoll(int port, long names, int digits, int in_flight);

/* Whether the server would call the name free. */
int peer_is_free(const char *name);

#ifdef __cplusplus
}
#endif

#endif
