#!/usr/bin/env python3
"""Checks the deployment files: the container definition builds with the
same package list as ./test.sh; the Kubernetes manifest holds an Indexed Job
whose pods each take their own shard of names from a shared claim, with the
image's user, a versioned image, flags domscout-cli really has, one shard
count, and a pod command that resumes a stopped shard (run here with a
stand-in for domscout-cli).

    check_deploy.py SOURCE_DIR DOMSCOUT_CLI"""
import os
import re
import signal
import subprocess
import sys
import tempfile
import time

import yaml

root, cli = sys.argv[1], sys.argv[2]
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)


with open(f"{root}/CMakeLists.txt", encoding="utf-8") as handle:
    version = re.search(r"project\(domscout VERSION (\S+)", handle.read()).group(1)

# The container definition.
with open(f"{root}/deploy/Containerfile", encoding="utf-8") as handle:
    containerfile = handle.read()
stages = re.split(r"^FROM ", containerfile, flags=re.M)[1:]
check(len(stages) == 2 and re.match(r"debian:\S+ AS build\n", stages[0]), "a Debian build stage, then the image")
build_stage = stages[0] if stages else ""
check("COPY scripts/packages-cli.txt scripts/ensure-packages.sh scripts/\n" in build_stage,
      "the build stage copies the command line's package list and its installer")
check(re.search(r"^RUN scripts/ensure-packages\.sh \$\(cat scripts/packages-cli\.txt\)", build_stage, re.M),
      "the build stage installs through scripts/ensure-packages.sh and scripts/packages-cli.txt")


def package_list(name):
    with open(f"{root}/scripts/{name}", encoding="utf-8") as handle:
        return {line.strip() for line in handle if line.strip()}


# The image builds with a subset of what ./test.sh installs, so that the two
# lists cannot drift apart; nothing only the tests or the windows' tools need.
cli_packages, all_packages = package_list("packages-cli.txt"), package_list("packages.txt")
check(cli_packages <= all_packages, f"scripts/packages.txt holds every package of packages-cli.txt "
      f"(missing: {sorted(cli_packages - all_packages)})")
for tool in ("xvfb", "lintian", "nodejs", "npm", "libgtest-dev", "fonts-noto-cjk", "clang"):
    check(tool not in cli_packages, f"the image's build stage installs no {tool}")
check(re.search(r"^ENV .*DOMSCOUT_LANGUAGE=en\b", containerfile, re.M),
      "the image speaks English (DOMSCOUT_LANGUAGE=en)")
check("apt-get" not in build_stage, "the build stage lists no packages of its own")
check("--target domscout-cli" in build_stage, "builds domscout-cli from source")
check(re.search(r'^ENTRYPOINT \["/usr/local/bin/domscout-cli"\]$', containerfile, re.M), "runs domscout-cli")
user = re.search(r"^USER (\d+):(\d+)$", containerfile, re.M)
check(user, "the image runs as a numeric non-root user and group")
image_uid, image_gid = (int(user.group(1)), int(user.group(2))) if user else (None, None)
check(image_uid != 0, "the image's user is not root")
check(f"--uid {image_uid} --gid {image_gid}" in containerfile, "the image's user exists with that id")

# The manifest.
with open(f"{root}/deploy/k8s/scan-job.yaml", encoding="utf-8") as handle:
    documents = [d for d in yaml.safe_load_all(handle) if d is not None]
by_kind = {}
for document in documents:
    by_kind.setdefault(document.get("kind"), []).append(document)
check("ConfigMap" not in by_kind, "no ConfigMap (1 MiB at most): the names come from the claim")
claims = by_kind.get("PersistentVolumeClaim", [])
check(len(claims) == 1, "one PersistentVolumeClaim")
claim = claims[0] if claims else {}
check(claim.get("spec", {}).get("accessModes") == ["ReadWriteMany"], "the claim is ReadWriteMany")
jobs = by_kind.get("Job", [])
check(len(jobs) == 1 and jobs[0].get("apiVersion") == "batch/v1", "one batch/v1 Job")
job = jobs[0].get("spec", {}) if jobs else {}
check(job.get("completionMode") == "Indexed", "completionMode Indexed")
pod = job.get("template", {}).get("spec", {})
check(pod.get("restartPolicy") == "Never", "restartPolicy Never (podFailurePolicy needs it)")
containers = pod.get("containers") or []
check(len(containers) == 1, "one container in the Job's pods")
container = containers[0] if containers else {}

pod_bodies = [pod] + [p.get("spec", {}) for p in by_kind.get("Pod", [])]
for body in pod_bodies:
    security = body.get("securityContext", {})
    check(security.get("runAsNonRoot") is True and security.get("runAsUser") == image_uid
          and security.get("runAsGroup") == image_gid, "pods run as the image's user")
    check(security.get("fsGroup") == image_gid, "fsGroup is the image's group")
    for each in body.get("containers", []):
        check(each.get("image") == f"domscout-cli:{version}", f"image domscout-cli:{version} (the project's version)")
        check(each.get("imagePullPolicy") == "IfNotPresent", "imagePullPolicy IfNotPresent")
    mounted = {m.get("name") for each in body.get("containers", []) for m in each.get("volumeMounts", [])}
    declared = {v.get("name"): v for v in body.get("volumes", [])}
    check(mounted and mounted <= set(declared), "every mounted volume is declared")
    check(not any("configMap" in v for v in declared.values()), "no ConfigMap volume")
    check(any(v.get("persistentVolumeClaim", {}).get("claimName") == claim.get("metadata", {}).get("name")
              for v in declared.values()), "the pods mount the claim")

rules = job.get("podFailurePolicy", {}).get("rules", [])
check(any(r.get("action") == "FailJob" and r.get("onExitCodes", {}).get("operator") == "In"
          and r.get("onExitCodes", {}).get("values") == [2]
          and r.get("onExitCodes", {}).get("containerName") == container.get("name") for r in rules),
      "a usage error (exit code 2) fails the Job at once")

environment = {e.get("name"): e.get("value") for e in container.get("env", [])}
shard_count = environment.get("SHARD_COUNT", "")
check(shard_count.isdigit() and job.get("completions") == int(shard_count) == job.get("parallelism"),
      "completions, parallelism and SHARD_COUNT are one shard count")
script = "\n".join(container.get("args", []))
check(container.get("command") == ["/bin/sh", "-c"] and len(container.get("args", [])) == 1, "one shell script")
check('--shard "$JOB_COMPLETION_INDEX/$SHARD_COUNT"' in script, "each pod takes its shard of SHARD_COUNT")

# Every flag the script gives is one domscout-cli has.
helped = subprocess.run([cli, "--help"], capture_output=True, text=True)
known = set(re.findall(r"--[a-z][a-z-]*", helped.stdout))
for flag in sorted(set(re.findall(r"(?<![\w-])--[a-z][a-z-]*", script))):
    check(flag in known, f"domscout-cli has the flag {flag}")


def catches_sigterm(pid):
    with open(f"/proc/{pid}/status", encoding="ascii") as status:
        caught = next(line for line in status if line.startswith("SigCgt:")).split()[1]
    return bool(int(caught, 16) & (1 << (signal.SIGTERM - 1)))


def run_shard_script(scratch, stub_exit=None, stub_waits=False, state=False):
    """Runs the pod's script with /scan, /data and the program moved into
    `scratch`; the stand-in logs its arguments, writes one record and exits
    with `stub_exit` (or waits for SIGTERM and exits 3)."""
    paths = {"/usr/local/bin/domscout-cli": f"{scratch}/domscout-cli", "/scan": f"{scratch}/scan",
             "/data": f"{scratch}/data"}
    local = re.sub("|".join(map(re.escape, paths)), lambda m: paths[m.group(0)], script)
    os.makedirs(f"{scratch}/data", exist_ok=True)
    os.makedirs(f"{scratch}/scan/state", exist_ok=True)
    with open(f"{scratch}/domscout-cli", "w", encoding="utf-8") as stub:
        stub.write(f"""#!/bin/sh
[ -n "$STUB_WAITS" ] && trap 'echo terminated >> {scratch}/calls; exit 3' TERM
echo "$*" >> {scratch}/calls
echo '{{"name":"n"}}'
if [ -n "$STUB_WAITS" ]; then
  i=0
  while [ $i -lt 200 ]; do sleep 0.05; i=$((i + 1)); done
fi
exit "$STUB_EXIT"
""")
    os.chmod(f"{scratch}/domscout-cli", 0o755)
    if state:
        open(f"{scratch}/scan/state/3-of-{shard_count}.json", "w").close()
    env = {**os.environ, "JOB_COMPLETION_INDEX": "3", "SHARD_COUNT": shard_count,
           "STUB_EXIT": str(stub_exit or 0), "STUB_WAITS": "1" if stub_waits else ""}
    shell = subprocess.Popen(["/bin/sh", "-c", local], env=env, start_new_session=True)
    if stub_waits:
        # Signal once the program runs and the shell catches SIGTERM (its
        # trap), or after 5 s.
        deadline = time.monotonic() + 5
        while not (os.path.exists(f"{scratch}/calls") and catches_sigterm(shell.pid)) \
                and time.monotonic() < deadline:
            time.sleep(0.02)
        shell.send_signal(signal.SIGTERM)
    code = shell.wait(timeout=20)
    try:
        os.killpg(shell.pid, signal.SIGKILL)  # a stand-in the shell left behind
    except ProcessLookupError:
        pass
    calls = open(f"{scratch}/calls").read().splitlines() if os.path.exists(f"{scratch}/calls") else []
    part = f"{scratch}/scan/results/part-3-of-{shard_count}.jsonl"
    records = open(part).read().splitlines() if os.path.exists(part) else []
    return code, calls, records, os.path.exists(part + ".done")


with tempfile.TemporaryDirectory(prefix="deploy-check-") as scratch:
    state_file = f"{scratch}/scan/state/3-of-{shard_count}.json"
    code, calls, records, done = run_shard_script(scratch, stub_exit=3)
    check(code == 3 and not done, "an interrupted shard fails its pod and is not marked done")
    check(len(calls) == 1 and f"--dict {scratch}/scan/names.txt" in calls[0]
          and f"--shard 3/{shard_count}" in calls[0] and f"--state {state_file}" in calls[0]
          and "--resume" not in calls[0], f"a new shard runs its part of the names with its own state: {calls}")
    check(records == ['{"name":"n"}'], "the shard's records go to its part")

    code, calls, records, done = run_shard_script(scratch, stub_exit=4, state=True)
    check(len(calls) == 2 and calls[1].endswith(f"--resume={state_file}") and "--dict" not in calls[1],
          f"a shard whose state is on the claim resumes from it: {calls}")
    check(len(records) == 2, "a resumed shard appends to its part")
    check(code == 0 and done, "a shard that ended with names undecided (4) is done")

    code, calls, _, _ = run_shard_script(scratch, stub_exit=1)
    check(code == 0 and len(calls) == 2, "a shard marked done does not run again")

with tempfile.TemporaryDirectory(prefix="deploy-check-") as scratch:
    code, _, _, _ = run_shard_script(scratch, stub_exit=2)
    check(code == 2, "a usage error leaves the pod with code 2")

with tempfile.TemporaryDirectory(prefix="deploy-check-") as scratch:
    code, calls, _, done = run_shard_script(scratch, stub_waits=True)
    check(calls[-1:] == ["terminated"] and code == 3 and not done,
          f"SIGTERM to the pod reaches domscout-cli, which saves its state (code 3): {code} {calls}")

for failure in dict.fromkeys(failures):
    print("deploy files: missing or wrong:", failure)
sys.exit(1 if failures else 0)
