// Build settings: the maker's addresses, in one place.
export const appConfig = {
  /** Printed in the footer. */
  websiteUrl: 'https://brellwick.com',
  supportEmail: 'support@brellwick.com',
  /** The update check's version file (read only when the user opted in). */
  versionFileUrl: 'https://brellwick.com/tessary/version.json',
  /** Where a newer version is offered. */
  productPageUrl: 'https://brellwick.com/tessary',
} as const;
