// Saves a text file the way every export does: a link with a download name,
// which the window's download handler puts in the Downloads folder and a
// browser saves as it saves any download.
export interface TextFile {
  fileName: string;
  text: string;
}

export function downloadTextFile(file: TextFile, type: string): void {
  const blob = new Blob([file.text], { type });
  const url = URL.createObjectURL(blob);
  const link = document.createElement('a');
  link.href = url;
  link.download = file.fileName;
  link.style.display = 'none';
  document.body.append(link);
  link.click();
  link.remove();
  // Give the download a moment to start before the address goes away.
  setTimeout(() => URL.revokeObjectURL(url), 10_000);
}
