// Placeholder front-end build: the hosted web client is what the main window shows; this build only
// stands in for it at the shell's local origin.
const app = document.getElementById('app');
app.textContent = 'Velmoran Chat runs from the service. This is the local placeholder build.';
