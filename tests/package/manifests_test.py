#!/usr/bin/python3
"""Checks the winget and Scoop manifests that `tools/package --release-url`
writes, the way the channels' validators would: every field their published
schemas require (winget manifest 1.6.0: version, installer and defaultLocale;
Scoop's app manifest schema), the fields' forms, no field the schemas do not
know, and what the fields say against the files beside them (hashes, the
MSI's product and upgrade codes, the zip's layout, the URLs).

Then each check is run on broken copies, to show it catches what it is for.

Usage: manifests_test.py DIST VERSION RELEASE_URL COPYRIGHT_FILE
Prints "manifest tests: N passed, M failed".
"""
import copy
import hashlib
import json
import pathlib
import re
import subprocess
import sys
import zipfile

import yaml

# From the schemas' own text (schemas/JSON/manifests/v1.6.0 in winget-cli,
# schema.json in Scoop): what each requires, the properties each knows,
# and the forms the checks below use.
WINGET_REQUIRED = {
    "version": ["PackageIdentifier", "PackageVersion", "DefaultLocale", "ManifestType", "ManifestVersion"],
    "installer": ["PackageIdentifier", "PackageVersion", "Installers", "ManifestType", "ManifestVersion"],
    "defaultLocale": ["PackageIdentifier", "PackageVersion", "PackageLocale", "Publisher", "PackageName",
                      "License", "ShortDescription", "ManifestType", "ManifestVersion"],
}
WINGET_INSTALLER_REQUIRED = ["Architecture", "InstallerUrl", "InstallerSha256"]
INSTALLER_LEVEL = {
    "InstallerLocale", "Platform", "MinimumOSVersion", "InstallerType", "NestedInstallerType",
    "NestedInstallerFiles", "Scope", "InstallModes", "InstallerSwitches", "InstallerSuccessCodes",
    "ExpectedReturnCodes", "UpgradeBehavior", "Commands", "Protocols", "FileExtensions", "Dependencies",
    "PackageFamilyName", "ProductCode", "Capabilities", "RestrictedCapabilities", "Markets",
    "InstallerAbortsTerminal", "ReleaseDate", "InstallLocationRequired", "RequireExplicitUpgrade",
    "DisplayInstallWarnings", "UnsupportedOSArchitectures", "UnsupportedArguments", "AppsAndFeaturesEntries",
    "ElevationRequirement", "InstallationMetadata",
}
WINGET_KNOWN = {
    "version": set(WINGET_REQUIRED["version"]),
    "installer": INSTALLER_LEVEL | {"PackageIdentifier", "PackageVersion", "Channel", "Installers",
                                    "ManifestType", "ManifestVersion"},
    "defaultLocale": {
        "PackageIdentifier", "PackageVersion", "PackageLocale", "Publisher", "PublisherUrl",
        "PublisherSupportUrl", "PrivacyUrl", "Author", "PackageName", "PackageUrl", "License", "LicenseUrl",
        "Copyright", "CopyrightUrl", "ShortDescription", "Description", "Moniker", "Tags", "Agreements",
        "ReleaseNotes", "ReleaseNotesUrl", "PurchaseUrl", "InstallationNotes", "Documentations", "Icons",
        "ManifestType", "ManifestVersion",
    },
}
WINGET_INSTALLER_KNOWN = (INSTALLER_LEVEL | {"Architecture", "InstallerUrl", "InstallerSha256",
                                             "SignatureSha256"})
PACKAGE_IDENTIFIER = r'^[^\.\s\\/:\*\?"<>\|\x01-\x1f]{1,32}(\.[^\.\s\\/:\*\?"<>\|\x01-\x1f]{1,32}){1,7}$'
PACKAGE_VERSION = r'^[^\\/:\*\?"<>\|\x01-\x1f]+$'
LOCALE = r"^([a-zA-Z]{2,3}|[iI]-[a-zA-Z]+|[xX]-[a-zA-Z]{1,8})(-[a-zA-Z]{1,8})*$"
URL = r"^([Hh][Tt][Tt][Pp][Ss]?)://.+$"
SHA256 = r"^[A-Fa-f0-9]{64}$"
GUID = r"^\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\}$"
ENUMS = {
    "Architecture": {"x86", "x64", "arm", "arm64", "neutral"},
    "InstallerType": {"msix", "msi", "appx", "exe", "zip", "inno", "nullsoft", "wix", "burn", "pwa", "portable"},
    "Scope": {"user", "machine"},
    "UpgradeBehavior": {"install", "uninstallPrevious"},
    "InstallModes": {"interactive", "silent", "silentWithProgress"},
}
LENGTHS = {"Publisher": (2, 256), "PackageName": (2, 256), "License": (3, 512), "ShortDescription": (3, 256),
           "Description": (3, 10000), "Copyright": (3, 512), "Moniker": (1, 40)}
SCOOP_REQUIRED = ["version", "homepage", "license"]
SCOOP_KNOWN = {
    "$schema", "_comment", "##", "architecture", "autoupdate", "bin", "persist", "checkver", "cookie", "depends",
    "description", "env_add_path", "env_set", "extract_dir", "extract_to", "hash", "homepage", "innosetup",
    "installer", "license", "msi", "notes", "post_install", "post_uninstall", "pre_install", "pre_uninstall",
    "psmodule", "shortcuts", "suggest", "uninstaller", "url", "version",
}
SCOOP_ARCH_KNOWN = {"bin", "checkver", "env_add_path", "env_set", "extract_dir", "hash", "installer", "msi",
                    "post_install", "post_uninstall", "pre_install", "pre_uninstall", "shortcuts",
                    "uninstaller", "url"}
SCOOP_HASH = r"^([a-fA-F0-9]{64}|(sha1|sha256|sha512|md5):([a-fA-F0-9]{32}|[a-fA-F0-9]{40}|[a-fA-F0-9]{64}|[a-fA-F0-9]{128}))$"
SCOOP_VERSION = r"^[\w\.\-+_]+$"


class Context:
    """The files the manifests describe."""

    def __init__(self, dist, version, release_url, copyright_file):
        self.dist = pathlib.Path(dist)
        self.version = version
        self.release_url = release_url
        self.msi = self.dist / f"Tarvelin-{version}-win64.msi"
        self.zip = self.dist / f"Tarvelin-{version}-win64.zip"
        self.sums = (self.dist / "SHA256SUMS").read_text()
        properties = subprocess.run(["msiinfo", "export", str(self.msi), "Property"], check=True,
                                    capture_output=True, text=True).stdout
        self.msi_properties = dict(line.rstrip("\r").split("\t", 1) for line in properties.splitlines()[3:])
        self.zip_names = zipfile.ZipFile(self.zip).namelist()
        # The licence the Linux packages' copyright file names for the program.
        text = pathlib.Path(copyright_file).read_text()
        self.license = re.search(r"^Files: \*\n(?:.+\n)*?License: (\S+)$", text, re.M).group(1)


def sha256(path):
    return hashlib.sha256(path.read_bytes()).hexdigest()


def check_fields(doc, required, known, where):
    problems = [f"{where}: {field} is required" for field in required if doc.get(field) in (None, "", [])]
    problems += [f"{where}: {field} is not in the schema" for field in doc if field not in known]
    return problems


def check_winget_common(doc, kind, ctx):
    p = check_fields(doc, WINGET_REQUIRED[kind], WINGET_KNOWN[kind], kind)
    if doc.get("ManifestType") != kind:
        p.append(f"{kind}: ManifestType is {doc.get('ManifestType')!r}")
    if doc.get("ManifestVersion") != "1.6.0":
        p.append(f"{kind}: ManifestVersion is {doc.get('ManifestVersion')!r}")
    if not re.match(PACKAGE_IDENTIFIER, str(doc.get("PackageIdentifier", ""))) or \
            doc.get("PackageIdentifier") != "Brennick.Tarvelin":
        p.append(f"{kind}: PackageIdentifier {doc.get('PackageIdentifier')!r}")
    if not re.match(PACKAGE_VERSION, str(doc.get("PackageVersion", ""))) or doc.get("PackageVersion") != ctx.version:
        p.append(f"{kind}: PackageVersion {doc.get('PackageVersion')!r} is not {ctx.version}")
    for field in ("DefaultLocale", "PackageLocale", "InstallerLocale"):
        if field in doc and not re.match(LOCALE, str(doc[field])):
            p.append(f"{kind}: {field} {doc[field]!r}")
    for field, (low, high) in LENGTHS.items():
        if field in doc and not (isinstance(doc[field], str) and low <= len(doc[field]) <= high):
            p.append(f"{kind}: {field} is not a text of {low} to {high} characters")
    for field in doc:
        if field.endswith("Url") and not re.match(URL, str(doc[field])):
            p.append(f"{kind}: {field} {doc[field]!r} is not a web address")
    return p


def check_winget_version(doc, ctx):
    return check_winget_common(doc, "version", ctx)


def check_winget_locale(doc, ctx):
    p = check_winget_common(doc, "defaultLocale", ctx)
    if doc.get("Publisher") != "Brennick":
        p.append(f"defaultLocale: Publisher {doc.get('Publisher')!r}")
    if doc.get("License") != ctx.license:
        p.append(f"defaultLocale: License {doc.get('License')!r}, the copyright file says {ctx.license}")
    tags = doc.get("Tags") or []
    if len(tags) > 16 or len(set(tags)) != len(tags) or not all(isinstance(t, str) and 1 <= len(t) <= 40
                                                                and t == t.lower() and " " not in t for t in tags):
        p.append(f"defaultLocale: Tags {tags!r}: at most 16 different lower-case words of 1 to 40 characters")
    if not tags:
        p.append("defaultLocale: no Tags")
    return p


def check_winget_installer(doc, ctx):
    p = check_winget_common(doc, "installer", ctx)
    installers = doc.get("Installers") or []
    if not isinstance(installers, list) or len(installers) != 1:
        return p + ["installer: Installers is not a list of one installer"]
    inst = installers[0]
    p += check_fields(inst, WINGET_INSTALLER_REQUIRED, WINGET_INSTALLER_KNOWN, "installer: Installers[0]")
    merged = {**{k: v for k, v in doc.items() if k in INSTALLER_LEVEL}, **inst}
    for field, allowed in ENUMS.items():
        values = merged.get(field)
        for value in values if isinstance(values, list) else [values]:
            if value is not None and value not in allowed:
                p.append(f"installer: {field} {value!r} is not one of {sorted(allowed)}")
    if merged.get("InstallerType") is None:
        p.append("installer: InstallerType is required at the root or in the installer")
    if merged.get("InstallerType") not in ("msi", "wix"):
        p.append("installer: the MSI is not declared as one")
    if merged.get("Scope") != "user":
        p.append(f"installer: Scope {merged.get('Scope')!r}, the MSI installs per user")
    if merged.get("UpgradeBehavior") != "install":
        p.append("installer: UpgradeBehavior is not install (the MSI removes the older version itself)")
    if inst.get("Architecture") != "x64":
        p.append(f"installer: Architecture {inst.get('Architecture')!r}, the program is x64")
    url = str(inst.get("InstallerUrl", ""))
    if not re.match(URL, url) or url != ctx.release_url + ctx.msi.name:
        p.append(f"installer: InstallerUrl {url!r} is not {ctx.release_url + ctx.msi.name}")
    digest = str(inst.get("InstallerSha256", ""))
    if not re.match(SHA256, digest) or digest.lower() != sha256(ctx.msi):
        p.append(f"installer: InstallerSha256 {digest!r} is not the MSI's {sha256(ctx.msi)}")
    codes = [("ProductCode", merged.get("ProductCode"))]
    entries = merged.get("AppsAndFeaturesEntries") or [{}]
    codes += [("AppsAndFeaturesEntries ProductCode", entries[0].get("ProductCode")),
              ("AppsAndFeaturesEntries UpgradeCode", entries[0].get("UpgradeCode"))]
    for label, value in codes:
        msi_value = ctx.msi_properties["ProductCode" if label.endswith("ProductCode") else "UpgradeCode"]
        if not (isinstance(value, str) and re.match(GUID, value) and value == msi_value.upper()):
            p.append(f"installer: {label} {value!r} is not the MSI's {msi_value}")
    if entries[0].get("Publisher") != ctx.msi_properties.get("Manufacturer") or \
            entries[0].get("DisplayName") != ctx.msi_properties.get("ProductName"):
        p.append("installer: AppsAndFeaturesEntries does not name the MSI's product and manufacturer")
    return p


def check_scoop(doc, ctx):
    p = check_fields(doc, SCOOP_REQUIRED, SCOOP_KNOWN, "scoop")
    arch = (doc.get("architecture") or {}).get("64bit") or {}
    p += check_fields(arch, [], SCOOP_ARCH_KNOWN, "scoop: architecture.64bit")
    url = arch.get("url", doc.get("url"))
    digest = arch.get("hash", doc.get("hash"))
    if url is None:
        p.append("scoop: url is required (at the root or for the architecture)")
    if not re.match(SCOOP_VERSION, str(doc.get("version", ""))) or doc.get("version") != ctx.version:
        p.append(f"scoop: version {doc.get('version')!r} is not {ctx.version}")
    if doc.get("license") != ctx.license:
        p.append(f"scoop: license {doc.get('license')!r}, the copyright file says {ctx.license}")
    if not re.match(URL, str(doc.get("homepage", ""))):
        p.append("scoop: homepage is not a web address")
    if url != ctx.release_url + ctx.zip.name or "$" in str(url):
        p.append(f"scoop: url {url!r} is not {ctx.release_url + ctx.zip.name}")
    if not re.match(SCOOP_HASH, str(digest)) or str(digest).split(":")[-1].lower() != sha256(ctx.zip):
        p.append(f"scoop: hash {digest!r} is not the zip's {sha256(ctx.zip)}")
    # What Scoop does with the zip: extract extract_dir, link bin, make the
    # Start-menu shortcut.
    folder = doc.get("extract_dir", "")
    for field, target in (("bin", doc.get("bin")), ("shortcut", (doc.get("shortcuts") or [[None]])[0][0])):
        if f"{folder}/{target}" not in ctx.zip_names:
            p.append(f"scoop: {field} {target!r} is not in the zip's folder {folder!r}")
    shortcuts = doc.get("shortcuts") or []
    if not (len(shortcuts) == 1 and 2 <= len(shortcuts[0]) <= 4 and shortcuts[0][1] == "Tarvelin"):
        p.append(f"scoop: shortcuts {shortcuts!r} is not one Start-menu shortcut named Tarvelin")
    # checkver finds this release's version in the link to its zip, and
    # autoupdate builds the same link (and its SHA256SUMS) back from it.
    checkver = doc.get("checkver") or {}
    try:
        found = re.search(checkver.get("regex", "(?!)"), f'href="{url}"')
    except re.error as error:
        found = None
        p.append(f"scoop: checkver regex does not compile: {error}")
    if not re.match(URL, str(checkver.get("url", ""))):
        p.append("scoop: checkver has no page to read")
    if not found or found.group(1) != ctx.version:
        p.append(f"scoop: checkver regex does not find {ctx.version} in the zip's link")
    auto = doc.get("autoupdate") or {}
    auto_url = (auto.get("architecture") or {}).get("64bit", {}).get("url", auto.get("url", ""))
    if "$version" not in auto_url or auto_url.replace("$version", ctx.version) != url:
        p.append(f"scoop: autoupdate url {auto_url!r} does not give this release's url for its version")
    hash_url = (auto.get("hash") or {}).get("url", "")
    base = str(url).rsplit("/", 1)[0]
    if hash_url.replace("$baseurl", base) != ctx.release_url + "SHA256SUMS":
        p.append(f"scoop: autoupdate hash url {hash_url!r} is not the release's SHA256SUMS")
    elif f"{sha256(ctx.zip)}  {ctx.zip.name}" not in ctx.sums.splitlines():
        p.append("scoop: SHA256SUMS does not list the zip's hash")
    return p


def main():
    dist, version, release_url, copyright_file = sys.argv[1:5]
    ctx = Context(dist, version, release_url, copyright_file)
    folder = ctx.dist / "winget" / "manifests" / "b" / "Brennick" / "Tarvelin" / version
    files = {
        "version": folder / "Brennick.Tarvelin.yaml",
        "installer": folder / "Brennick.Tarvelin.installer.yaml",
        "locale": folder / "Brennick.Tarvelin.locale.en-US.yaml",
        "scoop": ctx.dist / "scoop" / "tarvelin.json",
    }
    checks = {"version": check_winget_version, "installer": check_winget_installer,
              "locale": check_winget_locale, "scoop": check_scoop}
    passed = failed = 0

    def report(name, problems):
        nonlocal passed, failed
        if problems:
            failed += 1
            print(f"FAILED: {name}")
            for problem in problems:
                print(f"  | {problem}")
        else:
            passed += 1
            print(f"ok: {name}")

    docs = {}
    for key, path in files.items():
        try:
            text = path.read_text(encoding="utf-8")
            docs[key] = json.loads(text) if path.suffix == ".json" else yaml.safe_load(text)
        except (OSError, ValueError, yaml.YAMLError) as error:
            docs[key] = {}
            report(f"{path.name} parses", [str(error)])
    if sorted(p.name for p in folder.iterdir()) != sorted(files[k].name for k in ("version", "installer", "locale")):
        report("the winget folder holds the three manifests alone", [str(sorted(folder.iterdir()))])
    for key, path in files.items():
        report(f"{path.relative_to(ctx.dist)}: required fields, forms, hashes", checks[key](docs[key], ctx))
    locale = docs["locale"].get("PackageLocale")
    report("winget: the version manifest's DefaultLocale is the locale manifest's",
           [] if docs["version"].get("DefaultLocale") == locale and files["locale"].name.endswith(f".{locale}.yaml")
           else [f"{docs['version'].get('DefaultLocale')!r} against {locale!r}"])

    # Each check catches the fault it is for.
    def broken(key, change):
        doc = copy.deepcopy(docs[key])
        change(doc)
        return checks[key](doc, ctx)

    faults = [
        ("version", "no PackageIdentifier", lambda d: d.pop("PackageIdentifier")),
        ("version", "another ManifestVersion", lambda d: d.update(ManifestVersion="1.5.0")),
        ("installer", "no InstallerSha256", lambda d: d["Installers"][0].pop("InstallerSha256")),
        ("installer", "another file's hash", lambda d: d["Installers"][0].update(InstallerSha256="0" * 64)),
        ("installer", "another ProductCode", lambda d: d.update(ProductCode="{00000000-0000-0000-0000-000000000000}")),
        ("installer", "a misspelt field", lambda d: d.update(Upgradebehavior="install")),
        ("installer", "Scope machine", lambda d: d.update(Scope="machine")),
        ("locale", "no License", lambda d: d.pop("License")),
        ("locale", "a ShortDescription too long", lambda d: d.update(ShortDescription="x" * 257)),
        ("locale", "a tag with a space", lambda d: d["Tags"].append("mouse clicks")),
        ("scoop", "no license", lambda d: d.pop("license")),
        ("scoop", "another file's hash", lambda d: d["architecture"]["64bit"].update(hash="1" * 64)),
        ("scoop", "a wrong extract_dir", lambda d: d.update(extract_dir="tarvelin")),
        ("scoop", "an autoupdate url without $version",
         lambda d: d["autoupdate"]["architecture"]["64bit"].update(url=d["architecture"]["64bit"]["url"])),
        ("scoop", "a checkver regex that misses", lambda d: d["checkver"].update(regex=r"Tarvelin-([\d.]+)\.exe")),
    ]
    missed = [f"{key}: {what}" for key, what, change in faults if not broken(key, change)]
    report(f"the checks catch {len(faults)} broken manifests", [f"not caught: {m}" for m in missed])

    print(f"manifest tests: {passed} passed, {failed} failed")
    return 0 if failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
