// Saves a text file the way every export does: a link with a download name,
// which the window's download handler puts in the Downloads folder and a
// browser saves as it saves any download.
export interface TextFile {
  fileName: string;
  text: string;
}

export function downloadTextFile(file: TextFile, type: string): void {
  downloadBlob(new Blob([file.text], { type }), file.fileName);
}

export function downloadBlob(blob: Blob, fileName: string): void {
  const url = URL.createObjectURL(blob);
  const link = document.createElement('a');
  link.href = url;
  link.download = fileName;
  link.style.display = 'none';
  document.body.append(link);
  link.click();
  link.remove();
  // Give the download a moment to start before the address goes away.
  setTimeout(() => URL.revokeObjectURL(url), 10_000);
}
