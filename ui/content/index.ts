export * from './sqm-components';
export * from './objective-starter-pack';
export * from './policy-starter-pack';
export * from './plan-starter-pack';
export * from './starter-missing';
