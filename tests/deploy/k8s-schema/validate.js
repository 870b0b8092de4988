// Validates every document of the Kubernetes manifests given against the
// API's own schemas (kubernetes-models, from npm: `npm ci` in this folder,
// which test.sh runs). Exits 77, which ctest reads as skipped, when the
// schemas are not installed.
"use strict";
const fs = require("fs");

let YAML;
let models;
try {
    YAML = require("yaml");
    models = require("kubernetes-models");
} catch (error) {
    console.log(`skipped: the schema packages are not installed (npm ci --prefix ${__dirname}): ${error.message.split("\n")[0]}`);
    process.exit(77);
}

let failures = 0;
for (const file of process.argv.slice(2)) {
    const documents = YAML.parseAllDocuments(fs.readFileSync(file, "utf8"));
    documents.forEach((document, index) => {
        const where = `${file} document ${index + 1}`;
        if (document.errors.length > 0) {
            console.log(`${where}: ${document.errors.map((e) => e.message).join("; ")}`);
            failures++;
            return;
        }
        const object = document.toJS();
        if (object === null)
            return;
        const [group, version] = String(object.apiVersion).includes("/")
            ? object.apiVersion.split("/")
            : ["", object.apiVersion];
        let kinds;
        try {
            kinds = require(group ? `kubernetes-models/${group}/${version}` : `kubernetes-models/${version}`);
        } catch (error) {
            console.log(`${where}: unknown apiVersion ${object.apiVersion}`);
            failures++;
            return;
        }
        const Kind = kinds[object.kind];
        if (typeof Kind !== "function") {
            console.log(`${where}: unknown kind ${object.kind} in ${object.apiVersion}`);
            failures++;
            return;
        }
        try {
            new Kind(object).validate();
            console.log(`${where}: ${object.kind} ${object.metadata && object.metadata.name} valid`);
        } catch (error) {
            console.log(`${where}: ${object.kind}: ${error.message}`);
            failures++;
        }
    });
}
process.exit(failures > 0 ? 1 : 0);
