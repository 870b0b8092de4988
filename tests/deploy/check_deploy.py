#!/usr/bin/env python3
"""Checks the deployment files: the Kubernetes manifest parses as YAML and
holds what an Indexed Job needs, with every pod taking its own shard, and
the container definition builds the command-line program from source."""
import re
import sys

import yaml

root = sys.argv[1]
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)


with open(f"{root}/deploy/k8s/scan-job.yaml", encoding="utf-8") as handle:
    documents = [d for d in yaml.safe_load_all(handle) if d is not None]
check(len(documents) == 1, "one document")
job = documents[0]
check(job.get("apiVersion") == "batch/v1", "apiVersion batch/v1")
check(job.get("kind") == "Job", "kind Job")
check(bool(job.get("metadata", {}).get("name")), "metadata.name")
job_body = job.get("spec", {})  # Kubernetes' own field names
check(job_body.get("completionMode") == "Indexed", "completionMode Indexed")
completions = job_body.get("completions")
check(isinstance(completions, int) and completions > 0, "completions, a positive number")
pod = job_body.get("template", {}).get("spec", {})
check(pod.get("restartPolicy") in ("OnFailure", "Never"), "a Job's restartPolicy")
containers = pod.get("containers") or []
check(len(containers) == 1, "one container")
container = containers[0] if containers else {}
check(bool(container.get("name")) and bool(container.get("image")), "container name and image")
command = " ".join(container.get("command", []) + container.get("args", []))
check(f'--shard "$JOB_COMPLETION_INDEX/{completions}"' in command, "each pod takes its shard of all completions")
check("$JOB_COMPLETION_INDEX.jsonl" in command, "each pod writes its own part")
mounted = {m.get("name") for m in container.get("volumeMounts", [])}
declared = {v.get("name") for v in pod.get("volumes", [])}
check(mounted and mounted <= declared, "every mounted volume is declared")

with open(f"{root}/deploy/Containerfile", encoding="utf-8") as handle:
    containerfile = handle.read()
check(re.search(r"^FROM debian:\S+ AS build$", containerfile, re.M) is not None, "a Debian build stage")
check("--target domscout-cli" in containerfile, "builds domscout-cli from source")
check(re.search(r'^ENTRYPOINT \["/usr/local/bin/domscout-cli"\]$', containerfile, re.M) is not None,
      "runs domscout-cli")

for failure in failures:
    print("deploy files: missing or wrong:", failure)
sys.exit(1 if failures else 0)
